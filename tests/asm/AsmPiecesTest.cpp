#include "asm/AsmPieces.hpp"

#include "support/CancelScope.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace velora;

namespace {

// Records numbered by their line, from `first` on.
std::vector<Asm> run(int first, int count)
{
    std::vector<Asm> records;
    for (int i = 0; i < count; ++i) {
        records.emplace_back(first + i);
    }
    return records;
}

}  // namespace

// Runs shorter than, equal to and longer than a piece of either size, taken
// and copied in turn, come out in order behind what the list already held;
// the second round fills the pieces the first one left to the thread.
TEST(AsmPieces, JoinKeepsOrderAcrossPiecesAndLongRuns)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int piece = static_cast<int>(AsmPieces::kPieceRecords);
        const int large = static_cast<int>(AsmPieces::kLargePieceRecords);
        const std::vector<int> runs = {1, 3, piece - 1, piece, 2 * piece + 5, 1,
                                       0, 2, piece / 2, large - 1, large + 3, 5};
        AsmPieces pieces;
        int next = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            auto records = run(next, runs[i]);
            next += runs[i];
            if (i % 2 == 0) {
                pieces.take(std::move(records));
                EXPECT_TRUE(records.empty());
            } else {
                pieces.append(records);
                EXPECT_EQ(records.size(), static_cast<std::size_t>(runs[i]));
            }
            EXPECT_EQ(pieces.size(), static_cast<std::size_t>(next));
        }

        std::vector<Asm> joined = run(-2, 2);
        pieces.moveInto(joined);
        ASSERT_EQ(joined.size(), static_cast<std::size_t>(next) + 2);
        for (std::size_t i = 0; i < joined.size(); ++i) {
            ASSERT_EQ(joined[i].line, static_cast<int>(i) - 2) << "at " << i;
        }
        EXPECT_TRUE(pieces.empty());

        // Emptied pieces gather afresh.
        pieces.take(run(7, 2));
        std::vector<Asm> again;
        pieces.moveInto(again);
        ASSERT_EQ(again.size(), 2u);
        EXPECT_EQ(again[1].line, 8);
    }
}

TEST(AsmPieces, ClearDropsEverything)
{
    AsmPieces pieces;
    pieces.append(run(0, 5));
    pieces.clear();
    EXPECT_TRUE(pieces.empty());
    std::vector<Asm> out;
    pieces.moveInto(out);
    EXPECT_TRUE(out.empty());
}

// A long list of many runs fills fresh pages for a good part of a second:
// taking it asks before each piece it begins, even where its runs end
// exactly where pieces end.
TEST(AsmPieces, TakingALongListAsksBeforeEachPieceItBegins)
{
    std::thread([] {
        struct CountingHook : CancelCallback {
            bool poll() override
            {
                ++polls;
                return false;
            }
            int polls = 0;
        };
        auto hook = std::make_shared<CountingHook>();
        const CancelScope cancel(hook);
        AsmPieces pieces;
        pieces.take(run(0, static_cast<int>(AsmPieces::kPieceRecords)));
        EXPECT_EQ(hook->polls, 0);

        const int begun = 4;
        const int records = begun * static_cast<int>(AsmPieces::kLargePieceRecords);
        AsmList list;
        for (int i = 0; i < records; ++i) {
            list.push_back(Asm(static_cast<int>(AsmPieces::kPieceRecords) + i));
        }
        pieces.take(std::move(list));
        EXPECT_EQ(hook->polls, begun);
        std::vector<Asm> out;
        pieces.moveInto(out);
        ASSERT_EQ(out.size(), AsmPieces::kPieceRecords + static_cast<std::size_t>(records));
        EXPECT_EQ(out.back().line, static_cast<int>(out.size()) - 1);
    }).join();
}
