#include "asm/AsmList.hpp"

#include "asm/Node.hpp"
#include "support/CancelScope.hpp"
#include "support/ReleaseAfterStop.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <thread>
#include <vector>

using namespace velora;

namespace {

// Records numbered by their line, from `first` on.
AsmList numbered(int first, int count)
{
    AsmList list;
    for (int i = 0; i < count; ++i) {
        list.push_back(Asm(first + i));
    }
    return list;
}

std::vector<int> lines(const AsmList& list)
{
    std::vector<int> found;
    for (const Asm& record : list) {
        found.push_back(record.line);
    }
    return found;
}

std::vector<int> upTo(int count)
{
    std::vector<int> expected;
    for (int i = 0; i < count; ++i) {
        expected.push_back(i);
    }
    return expected;
}

}  // namespace

// Short and long lists joined onto empty, short and long ones, in turn,
// come out in order, and the joined list is left empty.
TEST(AsmList, JoinsKeepOrderForEveryLengthMix)
{
    const int shortRun = static_cast<int>(AsmList::kMovedRecords);
    const std::vector<int> runs = {0, 1, shortRun, shortRun + 1, 3, 100, 0, 2, 40, 1};
    AsmList list;
    int next = 0;
    for (const int run : runs) {
        AsmList part = numbered(next, run);
        next += run;
        list.append(std::move(part));
        EXPECT_TRUE(part.empty());
        EXPECT_EQ(list.size(), static_cast<std::size_t>(next));
        // Records pushed after a join go behind the joined ones.
        list.push_back(Asm(next++));
    }
    EXPECT_EQ(lines(list), upTo(next));
    EXPECT_EQ(list.front().line, 0);
    EXPECT_EQ(list.back().line, next - 1);
    EXPECT_EQ(list[static_cast<std::size_t>(next / 2)].line, next / 2);

    const AsmList copy(list);
    EXPECT_EQ(lines(copy), upTo(next));
    std::vector<Asm> flat;
    list.moveInto(flat);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    ASSERT_EQ(flat.size(), static_cast<std::size_t>(next));
    for (int i = 0; i < next; ++i) {
        EXPECT_EQ(flat[static_cast<std::size_t>(i)].line, i);
    }
    // An emptied list gathers afresh; the copy is untouched.
    list.push_back(Asm(7));
    EXPECT_EQ(lines(list), std::vector<int>{7});
    EXPECT_EQ(copy.size(), static_cast<std::size_t>(next));
}

// A long list joins by handing its records over where they are: the cost
// must not grow with its length, or nested constructs grow quadratically.
TEST(AsmList, LongListJoinsWithoutMovingItsRecords)
{
    AsmList inner = numbered(1, 500);
    const Asm* firstRecord = &inner.front();
    AsmList outer = numbered(0, 1);
    outer.append(std::move(inner));
    outer.push_back(Asm(501));
    EXPECT_EQ(&*(++outer.begin()), firstRecord);
    EXPECT_EQ(lines(outer), upTo(502));

    // Joined into an empty list, any list is taken over whole.
    AsmList empty;
    const Asm* head = &outer.front();
    empty.append(std::move(outer));
    EXPECT_EQ(&empty.front(), head);
    EXPECT_EQ(empty.size(), 502u);
}

// A list that grows a record or a copy at a time (an unrolled loop of short
// bodies) never moves the records of a full run: moving a run of a million
// records into fresh pages would take a good part of a second without
// asking to stop. A long vector joins with its buffer.
TEST(AsmList, GrowingNeverMovesTheRecordsOfAFullRun)
{
    const int full = static_cast<int>(AsmList::kFullRunRecords);
    AsmList list = numbered(0, full);
    const Asm* first = &list.front();
    const Asm* lastOfRun = &list.back();
    list.append(static_cast<const AsmList&>(numbered(full, 2 * full)));
    std::vector<Asm> more;
    for (int i = 0; i < full + 1; ++i) {
        more.emplace_back(3 * full + i);
    }
    const Asm* vectorRecords = more.data();
    list.append(std::move(more));
    EXPECT_TRUE(more.empty());
    list.push_back(list.back());
    list.back().line = 4 * full + 1;

    EXPECT_EQ(&list.front(), first);
    EXPECT_EQ(&*std::next(list.begin(), full - 1), lastOfRun);
    EXPECT_EQ(&*std::next(list.begin(), 3 * full), vectorRecords);
    EXPECT_EQ(lines(list), upTo(4 * full + 2));
    EXPECT_EQ(list.size(), static_cast<std::size_t>(4 * full + 2));
}

TEST(AsmList, CopiesAndVectorsJoinInOrder)
{
    AsmList list = numbered(0, 2);
    const AsmList shared = numbered(2, 30);
    list.append(shared);
    EXPECT_EQ(shared.size(), 30u);
    std::vector<Asm> more;
    more.emplace_back(32);
    more.emplace_back(33);
    list.append(more);
    list.append(std::move(more));
    EXPECT_TRUE(more.empty());
    EXPECT_EQ(list.size(), 36u);
    EXPECT_EQ(list[33].line, 33);
    EXPECT_EQ(list[35].line, 33);

    AsmList assigned;
    assigned = list;
    assigned.append(static_cast<const AsmList&>(assigned));
    EXPECT_EQ(assigned.size(), 72u);
    EXPECT_EQ(assigned[36].line, 0);
    AsmList moved = std::move(assigned);
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(moved.size(), 72u);
    EXPECT_EQ(moved.back().line, 33);
}

// A long list is freed a piece at a time, asking between pieces: a stop asked
// meanwhile leaves the rest, the list's first run among it, to the thread's
// next compile.
TEST(AsmList, ALongListFreedWhileAStopIsAskedLeavesTheRestToTheNextCompile)
{
    struct StopFromSecondPoll : CancelCallback {
        bool poll() override { return ++polls >= 2; }
        int polls = 0;
    };
    std::thread([] {
        auto hook = std::make_shared<StopFromSecondPoll>();
        const int piece = static_cast<int>(kCancelPiece);
        std::weak_ptr<Node> inFirstRun;
        std::weak_ptr<Node> inSecondRun;
        {
            const CancelScope cancel(hook);
            const StopReleaseScope scope;
            AsmList list = numbered(0, piece);
            for (int run = 1; run < 4; ++run) {
                list.append(numbered(run * piece, piece));
            }
            auto first = std::make_shared<Node>(0, 0, 1);
            auto second = std::make_shared<Node>(0, 0, 1);
            list.front().node = first;
            std::next(list.begin(), piece)->node = second;
            inFirstRun = first;
            inSecondRun = second;
        }
        EXPECT_EQ(hook->polls, 2);
        EXPECT_TRUE(inSecondRun.expired());
        EXPECT_FALSE(inFirstRun.expired());
        {
            const StopReleaseScope next;
            EXPECT_TRUE(inFirstRun.expired());
        }
    }).join();
}

// A move out that a stop cuts short leaves the list with fewer records than
// it counts; dropped, the stopped compile leaves it to the next one, which
// frees all of it.
TEST(AsmList, AListWhoseMoveOutAStopCutShortIsFreedWholeByTheNextCompile)
{
    struct StopFromThirdPoll : CancelCallback {
        bool poll() override { return ++polls >= 3; }
        int polls = 0;
    };
    std::thread([] {
        const int runRecords = 2 * static_cast<int>(kCancelPiece);
        std::weak_ptr<Node> inLastRun;
        {
            const CancelScope cancel(std::make_shared<StopFromThirdPoll>());
            const StopReleaseScope scope;
            AsmList list = numbered(0, runRecords);
            for (int run = 1; run < 4; ++run) {
                list.append(numbered(run * runRecords, runRecords));
            }
            auto node = std::make_shared<Node>(0, 0, 1);
            std::next(list.begin(), 3 * runRecords)->node = node;
            inLastRun = node;
            std::vector<Asm> out;
            EXPECT_THROW(list.moveInto(out), CompileCancelled);
        }
        EXPECT_FALSE(inLastRun.expired());
        {
            const StopReleaseScope next;
            EXPECT_TRUE(inLastRun.expired());
        }
    }).join();
}
