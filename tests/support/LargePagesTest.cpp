#include "support/LargePageAllocator.hpp"
#include "support/LargePageBlock.hpp"
#include "support/LargePages.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>
#include <vector>

namespace velora {
namespace {

using large_pages::kPageBytes;
using large_pages::kSliceBytes;

bool onLargePageBoundary(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % kPageBytes == 0;
}

bool onSliceBoundary(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % kSliceBytes == 0;
}

TEST(LargePagesTest, BlocksOfEverySizeHoldWhatIsWrittenAndLargeOnesStartOnASliceOrAPage)
{
    const std::size_t sizes[] = {
        1, 4096, large_pages::kMostHeapBytes, large_pages::kMostHeapBytes + 1, kSliceBytes - 1, kSliceBytes,
        kSliceBytes + 1, kPageBytes - 1, kPageBytes, kPageBytes + 1, 3 * kPageBytes + 12345,
    };
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(large_pages::allocate(bytes));
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[bytes - 1], 0xA5);
        EXPECT_EQ(onSliceBoundary(block), bytes > large_pages::kMostHeapBytes);
        if (bytes > kPageBytes) {
            EXPECT_TRUE(onLargePageBoundary(block));
        }
        large_pages::release(block, bytes);
    }
}

// Blocks of one to eight slices, taken and given back in a shuffled order on
// two threads: none may overlap another or cross the end of its page, and
// what is given back must be unmapped or reused, not held.
TEST(LargePagesTest, SlicedBlocksNeverOverlapNorCrossAPageAndAreAllGivenBack)
{
    struct Block {
        unsigned char* at;
        std::size_t bytes;
        unsigned char mark;
    };
    // Resident, not mapped: the threads' stacks stay mapped for reuse.
    const auto residentBytes = [] {
        std::ifstream statm("/proc/self/statm");
        std::size_t mapped = 0;
        std::size_t resident = 0;
        statm >> mapped >> resident;
        return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    };
    const std::size_t before = residentBytes();
    for (int round = 0; round < 200; ++round) {
        std::vector<Block> blocks;
        for (unsigned i = 0; i < 24; ++i) {
            const std::size_t bytes = ((i * 5 + static_cast<unsigned>(round)) % 8 + 1) * kSliceBytes - (i % 3) * 100;
            auto* at = static_cast<unsigned char*>(large_pages::takeSlices(bytes));
            const auto mark = static_cast<unsigned char>(i + 1);
            ASSERT_LE(reinterpret_cast<std::uintptr_t>(at) % kPageBytes + bytes, kPageBytes);
            std::memset(at, mark, bytes);
            blocks.push_back({at, bytes, mark});
        }
        for (const Block& block : blocks) {
            ASSERT_EQ(block.at[0], block.mark);
            ASSERT_EQ(block.at[block.bytes - 1], block.mark);
        }
        // Half go back here, half on another thread, in an order unlike the takes.
        std::vector<Block> others;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            Block& block = blocks[(i * 7) % blocks.size()];
            if (i % 2 == 0) {
                large_pages::giveSlices(block.at, block.bytes);
            } else {
                others.push_back(block);
            }
        }
        std::thread([&others] {
            for (const Block& block : others) {
                large_pages::giveSlices(block.at, block.bytes);
            }
        }).join();
    }
#ifndef __SANITIZE_ADDRESS__
    // The address sanitizer keeps memory of its own for each of the 200
    // threads, which the process's resident size counts too.
    EXPECT_LE(residentBytes(), before + 2 * kPageBytes);
#endif
}

// Forks while another thread takes and gives slices as fast as it can, so
// that most forks come while it holds the shared pages' lock: every child
// must still get its slices and end, not wait for good.
TEST(LargePagesTest, AProcessForkedWhileAnotherThreadTakesSlicesCanTakeSlices)
{
    std::atomic<bool> stop{false};
    std::thread busy([&stop] {
        while (!stop.load(std::memory_order_relaxed)) {
            large_pages::giveSlices(large_pages::takeSlices(kSliceBytes), kSliceBytes);
        }
    });
    int stuck = 0;
    for (int i = 0; i < 50 && stuck == 0; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            alarm(10);  // a child that waits for good is ended by the alarm
            large_pages::giveSlices(large_pages::takeSlices(3 * kSliceBytes), 3 * kSliceBytes);
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        stuck += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }
    stop = true;
    busy.join();
    EXPECT_EQ(stuck, 0);
}

TEST(LargePagesTest, ASizeNoMappingCanHoldIsRefusedAsOutOfMemory)
{
    EXPECT_THROW(large_pages::map(0), std::bad_alloc);
    EXPECT_THROW(large_pages::map(SIZE_MAX - 16), std::bad_alloc);
    EXPECT_THROW(large_pages::map(SIZE_MAX / 2), std::bad_alloc);
}

TEST(LargePagesTest, AVectorKeepsItsItemsWhileItsStorageMovesFromTheHeapToLargePages)
{
    std::vector<std::uint64_t, LargePageAllocator<std::uint64_t>> items;
    const std::size_t count = 3 * kPageBytes / sizeof(std::uint64_t);
    for (std::size_t i = 0; i < count; ++i) {
        items.push_back(i * 7);
    }
    EXPECT_TRUE(onLargePageBoundary(items.data()));
    for (std::size_t i = 0; i < count; i += 4099) {
        ASSERT_EQ(items[i], i * 7);
    }
    items.resize(10);
    items.shrink_to_fit();
    EXPECT_EQ(items[9], 63u);
}

TEST(LargePagesTest, ABlockIsMappedFromItsThresholdOnAndGoesWithItsLastOwner)
{
    struct Case {
        std::size_t bytes;
        bool mapped;
    };
    const Case cases[] = {
        {4096, false},
        {large_pages::kMostHeapBytes, false},
        {large_pages::kMostHeapBytes + 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        LargePageBlock block(c.bytes);
        std::memset(block.get(), 0x5A, c.bytes);
        EXPECT_EQ(onSliceBoundary(block.get()), c.mapped);
        LargePageBlock moved(std::move(block));
        EXPECT_EQ(block.get(), nullptr);
        EXPECT_EQ(moved.bytes(), c.bytes);
        LargePageBlock last;
        last = std::move(moved);
        EXPECT_EQ(static_cast<unsigned char*>(last.get())[c.bytes - 1], 0x5A);
    }
}

}  // namespace
}  // namespace velora
