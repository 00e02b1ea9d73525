// A list that is built line by line from a large file grows by moving all it
// holds; that move must ask the host between pieces like any other long loop.

#include "support/CancelScope.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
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
