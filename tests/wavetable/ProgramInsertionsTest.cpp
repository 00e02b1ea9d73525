#include "wavetable/ProgramInsertions.hpp"

#include "support/CancelScope.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

using namespace velora;

namespace {

Asm entry(int line, int32_t id)
{
    Asm made(line);
    made.asmId = id;
    return made;
}

std::vector<Asm> entries(std::initializer_list<int> lines)
{
    std::vector<Asm> made;
    for (int line : lines) {
        made.push_back(entry(line, -1));
    }
    return made;
}

std::vector<int> lines(const std::vector<Asm>& program)
{
    std::vector<int> result;
    for (const Asm& e : program) {
        result.push_back(e.line);
    }
    return result;
}

}  // namespace

TEST(ProgramInsertions, FindsTheFirstEntryOfAnIdWhateverTheOrderOfIds)
{
    std::vector<Asm> program;
    for (auto [line, id] : {std::pair{1, 40}, {2, 7}, {3, 40}, {4, -3}, {5, 7}}) {
        program.push_back(entry(line, id));
    }
    const ProgramInsertions edits(std::move(program));
    EXPECT_EQ(edits.find(40), 0u);
    EXPECT_EQ(edits.find(7), 1u);
    EXPECT_EQ(edits.find(-3), 3u);
    EXPECT_EQ(edits.find(8), std::nullopt);
    EXPECT_EQ(edits.at(3).line, 4);
}

// Ids far apart (a program merged from several compiles' records) are found
// through a sorted list instead of a table by id. Which one is used follows
// from the lowest and highest id, taken piece by piece: the extremes lie in
// pieces after the first, so that a highest id taken from too few entries
// would make a table too short for them.
TEST(ProgramInsertions, FindsTheFirstEntryOfEveryIdOnEitherSideOfTheSparseBound)
{
    const int32_t piece = static_cast<int32_t>(cancelPieceOf<Asm>());
    const int32_t size = 3 * piece;
    const int64_t denseSpan = 4 * int64_t{size} + 1024;
    struct Case {
        const char* name;
        int32_t lowest;
        int32_t highest;
    };
    const Case cases[] = {
        {"a table just wide enough", 0, static_cast<int32_t>(denseSpan - 1)},
        {"one id beyond the table", 0, static_cast<int32_t>(denseSpan)},
        {"the whole range of ids", INT32_MIN, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entry i has id 2 * (i / 2) + 1, each twice, but the lowest in the
        // middle piece and the highest in the last, each twice as well.
        const auto idAt = [&](int32_t i) {
            if (i / 2 == size / 4) {
                return c.lowest;
            }
            if (i / 2 == size / 2 - 2) {
                return c.highest;
            }
            return 2 * (i / 2) + 1;
        };
        std::vector<Asm> program;
        for (int32_t i = 0; i < size; ++i) {
            program.push_back(entry(i, idAt(i)));
        }
        const ProgramInsertions edits(std::move(program));
        for (int32_t i = 0; i < size; i += 2) {
            ASSERT_EQ(edits.find(idAt(i)), static_cast<std::size_t>(i)) << "id " << idAt(i);
        }
        for (const int32_t absent : {2, 2 * (size / 2), 2 * size + 1}) {
            EXPECT_EQ(edits.find(absent), std::nullopt) << absent;
        }
        EXPECT_EQ(edits.find(c.lowest == INT32_MIN ? INT32_MIN + 1 : -1), std::nullopt);
        EXPECT_EQ(edits.find(c.highest == INT32_MAX ? INT32_MAX - 1 : c.highest + 1), std::nullopt);
    }
}

TEST(ProgramInsertions, InsertionsLandInFrontOfTheirEntryInCallOrder)
{
    std::vector<Asm> program;
    for (int i = 0; i < 3; ++i) {
        program.push_back(entry(i, 100 + i));
    }
    ProgramInsertions edits(std::move(program));
    // Calls out of program order, two of them at one position with another
    // position in between, and one at the end.
    edits.insertBefore(2, entries({20, 21}));
    edits.insertBefore(3, entries({30}));
    edits.insertBefore(0, entries({10}));
    edits.insertBefore(2, entries({22}));
    edits.insertBefore(0, entries({11}));
    EXPECT_EQ(lines(std::move(edits).build()), (std::vector<int>{10, 11, 0, 1, 20, 21, 22, 2, 30}));
}

TEST(ProgramInsertions, TheFirstNonCommentIsFoundPastLeadingComments)
{
    std::vector<Asm> program = entries({1, 2});
    program[0].command.command = Assembler::eCOMMENT;
    ProgramInsertions edits(std::move(program));
    edits.insertBeforeFirstNonComment(entry(9, -1));
    EXPECT_EQ(lines(std::move(edits).build()), (std::vector<int>{1, 9, 2}));

    std::vector<Asm> comments = entries({1});
    comments[0].command.command = Assembler::eCOMMENT;
    ProgramInsertions atEnd(std::move(comments));
    atEnd.insertBeforeFirstNonComment(entry(9, -1));
    EXPECT_EQ(lines(std::move(atEnd).build()), (std::vector<int>{1, 9}));
}

// Against the plain definition (each call inserts right before its entry),
// for many shapes of insertions, with and without spare room in the program.
TEST(ProgramInsertions, BuildsWhatInsertingOneCallAtATimeBuilds)
{
    std::mt19937 random(19);
    for (int round = 0; round < 300; ++round) {
        const int size = static_cast<int>(random() % 12);
        std::vector<Asm> program = entries({});
        if (round % 2 == 0) {
            program.reserve(64);
        }
        std::vector<int> expected;
        for (int i = 0; i < size; ++i) {
            program.push_back(entry(i, 1000 + i));
            expected.push_back(i);
        }
        ProgramInsertions edits(std::move(program));
        const int calls = static_cast<int>(random() % 6);
        for (int c = 0; c < calls; ++c) {
            const int position = static_cast<int>(random() % (size + 1));
            const int count = static_cast<int>(random() % 4);
            std::vector<Asm> made;
            for (int e = 0; e < count; ++e) {
                const int line = 100 * (c + 1) + e;
                made.push_back(entry(line, -1));
                // Right before original `position` (or at the end).
                auto at = position < size ? std::find(expected.begin(), expected.end(), position) : expected.end();
                expected.insert(at, line);
            }
            edits.insertBefore(static_cast<std::size_t>(position), std::move(made));
        }
        EXPECT_EQ(lines(std::move(edits).build()), expected) << "round " << round;
    }
}

namespace {

// Counts its polls and asks to stop from poll `stopAt` on (never when 0).
struct CountingHook : CancelCallback {
    bool poll() override { return ++polls >= stopAt && stopAt != 0; }
    int64_t polls = 0;
    int64_t stopAt = 0;
};

// A program of many pieces whose storage is full, so that the insertions
// make it move into larger storage.
std::vector<Asm> longFullProgram(int size)
{
    std::vector<Asm> program;
    program.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        program.push_back(entry(i, i));
    }
    return program;
}

}  // namespace

// A program refused as too long has millions of entries: the tables by
// entry, the growth of the program and its fill ask between pieces, and
// the program comes out as with a short one.
TEST(ProgramInsertions, ALongProgramAsksToStopAndKeepsEveryEntryInOrder)
{
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);
    const int size = static_cast<int>(8 * cancelPieceOf<Asm>());
    ProgramInsertions edits(longFullProgram(size));
    EXPECT_GT(hook->polls, 0);
    std::vector<int> expected;
    for (int i = 0; i < size; ++i) {
        expected.push_back(i);
    }
    for (const int position : {size, size / 2, 0}) {
        std::vector<Asm> made;
        made.push_back(entry(-position - 1, -1));
        made.push_back(entry(-position - 2, -1));
        expected.insert(expected.begin() + position, {-position - 1, -position - 2});
        edits.insertBefore(static_cast<std::size_t>(position), std::move(made));
    }
    hook->polls = 0;
    EXPECT_EQ(lines(std::move(edits).build()), expected);
    EXPECT_GT(hook->polls, 0);
}

TEST(ProgramInsertions, AStopAskedWhileTheTablesAreMadeUnwinds)
{
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);
    hook->stopAt = 1;
    EXPECT_THROW((void)ProgramInsertions(longFullProgram(static_cast<int>(8 * cancelPieceOf<Asm>()))), CompileCancelled);
    EXPECT_EQ(hook->polls, 1);
}

// A stop may come at any poll: it unwinds from that very poll, and what the
// insertions held is freed or handed on whole (the sanitizer build reports
// anything lost or freed twice); the thread's next insertions are unharmed.
// Each walk asks at least once per kCancelStride entries it passes.
TEST(ProgramInsertions, AStopAtAnyPollUnwindsFromThatPollAndLeavesNothingHalfDone)
{
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);
    const int size = static_cast<int>(4 * cancelPieceOf<Asm>());
    const auto insertAndBuild = [size] {
        ProgramInsertions edits(longFullProgram(size));
        for (const int position : {size, size / 2, 0}) {
            std::vector<Asm> made;
            made.push_back(entry(-position - 1, -1));
            edits.insertBefore(static_cast<std::size_t>(position), std::move(made));
        }
        return std::move(edits).build();
    };
    const std::vector<Asm> whole = insertAndBuild();
    const int64_t polls = hook->polls;
    // The table by id and the placing of the entries each walk the program.
    EXPECT_GE(polls, 2 * size / static_cast<int64_t>(kCancelStride));
    for (int64_t stopAt = 1; stopAt <= polls; ++stopAt) {
        hook->polls = 0;
        hook->stopAt = stopAt;
        EXPECT_THROW(insertAndBuild(), CompileCancelled) << stopAt;
        ASSERT_EQ(hook->polls, stopAt);
    }
    hook->stopAt = 0;
    EXPECT_EQ(lines(insertAndBuild()), lines(whole));
}
