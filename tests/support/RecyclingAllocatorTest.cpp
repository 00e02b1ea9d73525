/*
 * Tests RecyclingAllocator: a freed block is handed to the next allocation of a nearby size, and
 * the allocator serves allocate_shared and std::vector from two threads at once.
 */
#include "support/RecyclingAllocator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velora {
namespace {

struct Record {
    std::string text;
    double numbers[5] = {};
};

TEST(RecyclingAllocator, AReleasedObjectsBlockServesTheNextOneOfItsSize)
{
    RecyclingAllocator<Record> allocator;
    auto first = std::allocate_shared<Record>(allocator, Record{"a long text that is not kept inline", {}});
    const void* firstAddress = first.get();
    first.reset();
    auto second = std::allocate_shared<Record>(allocator);
    // The next allocation of the same type reuses the freed address.
    EXPECT_EQ(static_cast<const void*>(second.get()), firstAddress);
    // The reused block holds a freshly built Record, not the old text.
    EXPECT_TRUE(second->text.empty());
}

// Sizes within one step share the step's blocks, each as large as the step.
TEST(RecyclingAllocator, ObjectsOfSizesWithinOneStepShareTheirBlocks)
{
    struct Smaller {
        // One step plus 8 bytes and exactly two steps fall in the same step, so the larger
        // allocation gets the freed smaller block.
        char bytes[kRecycledSizeStep + 8];
    };
    struct Larger {
        char bytes[2 * kRecycledSizeStep];
    };
    RecyclingAllocator<Smaller> smallerAllocator;
    RecyclingAllocator<Larger> largerAllocator;
    Smaller* smaller = smallerAllocator.allocate(1);
    smallerAllocator.deallocate(smaller, 1);
    Larger* larger = largerAllocator.allocate(1);
    EXPECT_EQ(static_cast<void*>(larger), static_cast<void*>(smaller));
    // The whole of the larger object fits (the address sanitizer would say).
    std::fill(std::begin(larger->bytes), std::end(larger->bytes), 'x');
    largerAllocator.deallocate(larger, 1);
}

TEST(RecyclingAllocator, ManyObjectsAndArraysOnSeveralThreads)
{
    auto work = [] {
        std::vector<std::shared_ptr<Record>> kept;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 10000; ++i) {
                kept.push_back(std::allocate_shared<Record>(RecyclingAllocator<Record>(), Record{std::to_string(i), {}}));
            }
            for (int i = 0; i < 10000; ++i) {
                EXPECT_EQ(kept[static_cast<std::size_t>(i)]->text, std::to_string(i));
            }
            kept.clear();
        }
        std::vector<int, RecyclingAllocator<int>> array(1000, 7);
        EXPECT_EQ(array[999], 7);
    };
    std::thread other(work);
    // The same work runs on this thread and on a second one at once, so both allocate and free
    // through the allocator together.
    work();
    other.join();
}

}  // namespace
}  // namespace velora
