#include "frontend/EffectJournal.hpp"
#include "support/CancelScope.hpp"
#include "support/ReleaseAfterStop.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace velora;

TEST(EffectJournalTest, APassUndoesWhatItRecordedNewestFirstAndNestedPassesTheirOwn)
{
    effectJournal::reset();
    EXPECT_FALSE(effectJournal::recording());
    std::string undone;
    {
        effectJournal::Pass outer;
        const uint64_t outerPass = effectJournal::currentPass();
        EXPECT_TRUE(effectJournal::recording());
        effectJournal::record([&]() noexcept { undone += "a"; });
        {
            effectJournal::Pass inner;
            EXPECT_NE(effectJournal::currentPass(), outerPass);
            effectJournal::record([&]() noexcept { undone += "b"; });
            effectJournal::record([&]() noexcept { undone += "c"; });
        }
        EXPECT_EQ(undone, "cb");
        EXPECT_EQ(effectJournal::currentPass(), outerPass);
        effectJournal::record([&]() noexcept { undone += "d"; });
    }
    EXPECT_EQ(undone, "cbda");
    EXPECT_FALSE(effectJournal::recording());
    EXPECT_EQ(effectJournal::currentPass(), 0u);
}

TEST(EffectJournalTest, APassLeftByAnExceptionUndoesToo)
{
    effectJournal::reset();
    int value = 1;
    try {
        effectJournal::Pass pass;
        value = 2;
        effectJournal::record([&]() noexcept { value = 1; });
        throw std::runtime_error("left");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(value, 1);
}

// A pass's end cannot fail, so only a scope holds a pass: it cannot be
// copied, moved or made on the heap, and passes end innermost first.
template <typename T>
concept MadeOnTheHeap = requires { new T; };
static_assert(!std::is_copy_constructible_v<effectJournal::Pass> &&
              !std::is_move_constructible_v<effectJournal::Pass> &&
              !std::is_copy_assignable_v<effectJournal::Pass> && !std::is_move_assignable_v<effectJournal::Pass>);
static_assert(!MadeOnTheHeap<effectJournal::Pass>);
static_assert(std::is_nothrow_destructible_v<effectJournal::Pass>);

// A std::optional is the one holder left that can end a pass out of order:
// the end of the pass around it takes its changes back too, and its own end
// leaves no pass open.
TEST(EffectJournalTest, APassEndingAfterTheOneAroundItLeavesNoPassOpen)
{
    effectJournal::reset();
    std::string undone;
    std::optional<effectJournal::Pass> inner;
    {
        effectJournal::Pass outer;
        effectJournal::record([&]() noexcept { undone += "a"; });
        inner.emplace();
        effectJournal::record([&]() noexcept { undone += "b"; });
    }
    EXPECT_EQ(undone, "ba");
    EXPECT_FALSE(effectJournal::recording());
    inner.reset();
    EXPECT_EQ(undone, "ba");
    EXPECT_FALSE(effectJournal::recording());
}

// A thing is kept once per pass; a pass inside keeps it again for itself,
// and a thing the pass made needs no keeping.
TEST(EffectJournalTest, AStampKeepsAThingOncePerPass)
{
    effectJournal::reset();
    effectJournal::Stamp stamp;
    EXPECT_FALSE(stamp.keepOnce());
    {
        effectJournal::Pass outer;
        EXPECT_FALSE(stamp.keptInPass());
        EXPECT_TRUE(stamp.keepOnce());
        EXPECT_FALSE(stamp.keepOnce());
        {
            effectJournal::Pass inner;
            EXPECT_TRUE(stamp.keepOnce());
            EXPECT_TRUE(stamp.keptInPass());
        }
        EXPECT_TRUE(stamp.keepOnce());
        effectJournal::Stamp made;
        made.madeInPass();
        EXPECT_FALSE(made.keepOnce());
    }
    EXPECT_FALSE(stamp.keptInPass());
}

// Undos of any size, many of them over many blocks, with members that must
// not move (a short string points into itself): each runs once, newest
// first, and a later pass reuses the memory.
TEST(EffectJournalTest, ManyUndosOfAnySizeRunNewestFirstOnce)
{
    effectJournal::reset();
    for (int round = 0; round < 2; ++round) {
        std::vector<int> ran;
        ran.reserve(20001);
        {
            effectJournal::Pass pass;
            for (int i = 0; i < 20000; ++i) {
                effectJournal::record(
                    [&ran, i, text = std::string(static_cast<std::size_t>(i % 40), 'x')]() noexcept {
                        ran.push_back(text.size() == static_cast<std::size_t>(i % 40) ? i : -3);
                    });
                if (i == 7000) {
                    std::array<char, 100000> large{};
                    large.back() = 'L';
                    effectJournal::record(
                        [&ran, large]() noexcept { ran.push_back(large.back() == 'L' ? -1 : -2); });
                }
            }
        }
        ASSERT_EQ(ran.size(), 20001u);
        EXPECT_EQ(ran.front(), 19999);
        EXPECT_EQ(ran[20000 - 7000 - 1], -1);
        EXPECT_EQ(ran.back(), 0);
    }
}

// Taking back what a pass made can take as long as making it (a second for
// hundreds of thousands of waves). A stop asked meanwhile ends the undoing:
// the undos left are dropped unrun, without a throw from the pass's end,
// and so are the undos of the passes around it, which would take back
// changes over ones never taken back; the compile's next poll ends it. A
// pass of a few undos asks nothing.
TEST(EffectJournalTest, AStopAskedWhileAPassUndoesDropsTheRestAndTheNextPollEndsTheCompile)
{
    std::thread([] {
        struct StopFromSecondPoll : CancelCallback {
            bool poll() override { return ++polls >= 2; }
            int polls = 0;
        };
        auto hook = std::make_shared<StopFromSecondPoll>();
        const CancelScope cancel(hook);
        effectJournal::reset();
        const int asked = static_cast<int>(UndoStack::kUndosPerAsk);
        int outerUndone = 0;
        std::vector<int> undone;
        undone.reserve(4 * UndoStack::kUndosPerAsk);
        {
            effectJournal::Pass outer;
            effectJournal::record([&]() noexcept { ++outerUndone; });
            {
                effectJournal::Pass inner;
                for (int i = 0; i < 4 * asked; ++i) {
                    effectJournal::record([&undone, i]() noexcept { undone.push_back(i); });
                }
            }
            // Asked after `asked` undos and after twice as many, when the
            // answer stopped the rest.
            EXPECT_EQ(hook->polls, 2);
            ASSERT_EQ(undone.size(), static_cast<std::size_t>(2 * asked));
            EXPECT_EQ(undone.front(), 4 * asked - 1);
            EXPECT_EQ(undone.back(), 2 * asked);
            EXPECT_TRUE(effectJournal::recording());
        }
        EXPECT_EQ(hook->polls, 2);
        EXPECT_EQ(outerUndone, 0);
        EXPECT_EQ(undone.size(), static_cast<std::size_t>(2 * asked));
        EXPECT_FALSE(effectJournal::recording());
        EXPECT_THROW(stopIfCancelled(), CompileCancelled);

        // The next compile's passes take their changes back again.
        effectJournal::reset();
        {
            effectJournal::Pass next;
            effectJournal::record([&]() noexcept { ++outerUndone; });
        }
        EXPECT_EQ(outerUndone, 1);
    }).join();
}

// A stop unwinds the compile, and the pass's end takes nothing back: what
// the undos would take back goes with the compile, and a change that the
// stop cut short (a table half grown) must never be undone over.
TEST(EffectJournalTest, APassLeftByAStopRunsNoUndo)
{
    std::thread([] {
        struct NeverStops : CancelCallback {
            bool poll() override { return false; }
        };
        const CancelScope cancel(std::make_shared<NeverStops>());
        const StopReleaseScope scope;
        effectJournal::reset();
        int undone = 0;
        EXPECT_THROW(
            {
                effectJournal::Pass pass;
                effectJournal::record([&]() noexcept { ++undone; });
                throw CompileCancelled();
            },
            CompileCancelled);
        EXPECT_EQ(undone, 0);
    }).join();
}

// The journal of a pass of hundreds of thousands of waves holds millions
// of undos: it grows asking to stop, and a stop during the growth leaves it
// whole, so that the pass still takes back everything recorded before.
TEST(EffectJournalTest, TheJournalGrowsAskingToStopAndAStopThereLeavesItWhole)
{
    std::thread([] {
        struct SwitchHook : CancelCallback {
            bool poll() override { return ++polls >= stopAt && stopAt != 0; }
            int polls = 0;
            int stopAt = 0;
        };
        auto hook = std::make_shared<SwitchHook>();
        const CancelScope cancel(hook);
        effectJournal::reset();
        int undone = 0;
        int recorded = 0;
        {
            effectJournal::Pass pass;
            // Until the journal is full at a size that moves in pieces.
            while (recorded < 2048 || hook->polls == 0) {
                effectJournal::record([&]() noexcept { ++undone; });
                ++recorded;
            }
            const int polls = hook->polls;
            // The next growth comes at twice the size; a stop asked there
            // leaves the undo out and the journal as it was.
            while ((recorded & (recorded - 1)) != 0) {
                effectJournal::record([&]() noexcept { ++undone; });
                ++recorded;
            }
            EXPECT_EQ(hook->polls, polls);
            hook->stopAt = hook->polls + 1;
            EXPECT_THROW(effectJournal::record([&]() noexcept { undone += 1000; }), CompileCancelled);
            EXPECT_EQ(hook->polls, hook->stopAt);
            hook->stopAt = 0;
        }
        EXPECT_EQ(undone, recorded);
    }).join();
}
