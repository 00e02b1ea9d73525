#include "support/LargePageAllocator.hpp"
#include "support/LargePageBlock.hpp"
#include "support/LargePages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace velora {
namespace {

bool onLargePageBoundary(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % large_pages::kPageBytes == 0;
}

TEST(LargePagesTest, BlocksOfEverySizeHoldWhatIsWrittenAndLargeOnesStartOnALargePage)
{
    const std::size_t sizes[] = {
        1, 4096, large_pages::kFromBytes - 1, large_pages::kFromBytes, large_pages::kPageBytes,
        large_pages::kPageBytes + 1, 3 * large_pages::kPageBytes + 12345,
    };
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(large_pages::allocate(bytes));
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[bytes - 1], 0xA5);
        EXPECT_EQ(onLargePageBoundary(block), bytes >= large_pages::kFromBytes);
        large_pages::release(block, bytes);
    }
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
    const std::size_t count = 3 * large_pages::kPageBytes / sizeof(std::uint64_t);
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
        {large_pages::kFromBytes - 8, false},
        {large_pages::kFromBytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        LargePageBlock block(c.bytes);
        std::memset(block.get(), 0x5A, c.bytes);
        EXPECT_EQ(onLargePageBoundary(block.get()), c.mapped);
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
