// The bucket array of a large hash map is zeroed whole when the map grows;
// its storage is faulted in first, asking between pieces, and a stop asked
// meanwhile leaves the map as it was.

#include "support/CancelScope.hpp"
#include "support/LargeHashMap.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

using namespace velora;

namespace {

// Counts its polls and asks to stop from poll `stopAt` on (never when 0).
class CountingHook : public CancelCallback {
public:
    bool poll() override { return ++polls >= stopAt && stopAt != 0; }
    int64_t polls = 0;
    int64_t stopAt = 0;
};

using Names = LargeHashMap<std::string, int>;

Names names(int count)
{
    Names map;
    for (int i = 0; i < count; ++i) {
        map.emplace("wave " + std::to_string(i), i);
    }
    return map;
}

}  // namespace

TEST(PagedInPiecesAllocator, AsksBetweenPiecesOfALargeBlockOnly)
{
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);
    PagedInPiecesAllocator<std::byte> allocator;
    const std::size_t piece = kCancelPieceBytes;
    struct Case {
        std::size_t bytes;
        int64_t polls;
    };
    const Case cases[] = {{16, 0}, {piece, 0}, {piece + 1, 1}, {10 * piece, 9}, {10 * piece + 4096, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        hook->polls = 0;
        std::byte* block = allocator.allocate(c.bytes);
        EXPECT_EQ(hook->polls, c.polls);
        allocator.deallocate(block, c.bytes);
    }
}

// A stop during the growth throws before the map changes: every entry is
// still found, and the map grows whole once no stop is asked.
TEST(PagedInPiecesAllocator, AStopWhileALargeMapGrowsLeavesItAsItWas)
{
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);
    const int count = 20000;
    Names map = names(count);
    const Names expected = names(count);
    const std::size_t buckets = map.bucket_count();
    hook->polls = 0;
    hook->stopAt = 3;
    EXPECT_THROW(map.reserve(8 * buckets), CompileCancelled);
    EXPECT_EQ(hook->polls, 3);
    EXPECT_EQ(map.bucket_count(), buckets);
    EXPECT_EQ(map, expected);

    hook->stopAt = 0;
    map.reserve(8 * buckets);
    EXPECT_GE(map.bucket_count(), 8 * buckets);
    EXPECT_EQ(map, expected);
}
