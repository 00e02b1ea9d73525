// A list that is built line by line from a large file grows by moving all it
// holds, a hash map of many waves by moving all its nodes and zeroing a
// fresh bucket array; that work must ask the host between pieces like any
// other long loop.

#include "support/CancelScope.hpp"
#include "support/LargeHashMap.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "support/ThreadState.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace velora;

namespace {

// Counts its polls and asks to stop from poll `stopAt` on (never when 0).
class CountingHook : public CancelCallback {
public:
    bool poll() override { return ++polls >= stopAt && stopAt != 0; }
    int64_t polls = 0;
    int64_t stopAt = 0;
};

// A full vector of `count` numbered strings, long enough not to fit inline.
std::vector<std::string> fullVector(std::size_t count)
{
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        lines.push_back("line number " + std::to_string(i) + " of the file");
    }
    return lines;
}

}  // namespace

TEST(PushBackCancellable, GrowingALongFullVectorAsksBetweenPiecesAndKeepsEveryElement)
{
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);
    // The move asks between pieces of a fixed number of bytes.
    const std::size_t piece = cancelPieceOf<std::string>();
    for (const std::size_t count : {std::size_t{0}, std::size_t{5}, piece - 1, 3 * piece}) {
        SCOPED_TRACE(count);
        std::vector<std::string> lines = fullVector(count);
        const std::vector<std::string> expected = fullVector(count);
        hook->polls = 0;
        pushBackCancellable(lines, std::string("the new line"));
        // Below a piece the vector grows by itself, as the move is short.
        EXPECT_EQ(hook->polls, count < piece ? 0 : static_cast<int64_t>(count / piece) - 1);
        ASSERT_EQ(lines.size(), count + 1);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin()));
        EXPECT_EQ(lines.back(), "the new line");
        EXPECT_GE(lines.capacity(), 2 * count);

        // Room left: nothing moves and nothing is asked.
        hook->polls = 0;
        pushBackCancellable(lines, std::string("one more"));
        EXPECT_EQ(hook->polls, 0);
        EXPECT_EQ(lines.back(), "one more");
    }
}

TEST(PushBackCancellable, AStopDuringTheGrowthUnwinds)
{
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);
    std::vector<std::string> lines = fullVector(4 * cancelPieceOf<std::string>());
    hook->stopAt = 2;
    EXPECT_THROW(pushBackCancellable(lines, std::string("never added")), CompileCancelled);
    EXPECT_EQ(hook->polls, 2);
    EXPECT_EQ(lines.size(), 4 * cancelPieceOf<std::string>());
}

namespace {

using Numbers = std::unordered_map<std::string, int>;

Numbers numbers(int count)
{
    Numbers made;
    for (int i = 0; i < count; ++i) {
        made.emplace("name " + std::to_string(i), i);
    }
    return made;
}

// Whether the map would rehash as it takes `more` entries.
bool lacksRoom(const Numbers& map, std::size_t more)
{
    return static_cast<double>(map.size() + more) >= static_cast<double>(map.bucket_count()) * map.max_load_factor();
}

}  // namespace

// A hash map of hundreds of thousands of waves moves every node when it
// rehashes: a large one grows into fresh room a piece of nodes at a time,
// asking between pieces, and keeps every entry; a smaller one grows by
// itself.
TEST(ReserveCancellable, GrowingALargeHashMapAsksBetweenPiecesAndKeepsEveryEntry)
{
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);
    const int large = static_cast<int>(kRehashedAtOnce);
    const int stride = static_cast<int>(kCancelStride);
    struct Case {
        int count;
        int64_t polls;
        // Room after the growth, in entries held.
        int room;
    };
    const Case cases[] = {
        {0, 0, 1},
        {5, 0, 2},
        {large - 1, 0, 2},
        {large + 3 * stride + 7, (large + 3 * stride + 7 + stride - 1) / stride - 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Numbers map = numbers(c.count);
        hook->polls = 0;
        reserveCancellable(map, map.bucket_count() + 1);
        EXPECT_EQ(hook->polls, c.polls);
        EXPECT_EQ(map, numbers(c.count));
        // None of the room taken yet.
        EXPECT_FALSE(lacksRoom(map, static_cast<std::size_t>((c.room - 1) * c.count)));

        // Room left: nothing moves and nothing is asked.
        hook->polls = 0;
        reserveCancellable(map, map.size() + 1);
        EXPECT_EQ(hook->polls, 0);
    }
}

// A stop during the growth leaves the entries not yet moved in the map; the
// fresh map with the others waits, as what a stop drops does, for the
// thread's next compile.
TEST(ReserveCancellable, AStopDuringTheGrowthOfAHashMapUnwindsAndKeepsTheMovedEntries)
{
    std::thread([] {
        auto hook = std::make_shared<CountingHook>();
        const int count = static_cast<int>(kRehashedAtOnce + 4 * kCancelStride);
        Numbers map = numbers(count);
        {
            const CancelScope cancel(hook);
            const StopReleaseScope scope;
            hook->stopAt = 2;
            EXPECT_THROW(reserveCancellable(map, map.bucket_count() + 1), CompileCancelled);
            EXPECT_EQ(hook->polls, 2);
            EXPECT_EQ(map.size(), static_cast<std::size_t>(count) - 2 * kCancelStride);
            EXPECT_NE(ThreadState::existing()->firstLeftover, nullptr);
        }
        hook->stopAt = 0;
        const CancelScope cancel(hook);
        const StopReleaseScope next;
        EXPECT_EQ(ThreadState::existing()->firstLeftover, nullptr);
    }).join();
}

namespace {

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
