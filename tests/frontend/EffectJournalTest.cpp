#include "frontend/EffectJournal.hpp"
#include "support/CancelScope.hpp"
#include "support/CompilerException.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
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
        effectJournal::record([&] { undone += "a"; });
        {
            effectJournal::Pass inner;
            EXPECT_NE(effectJournal::currentPass(), outerPass);
            effectJournal::record([&] { undone += "b"; });
            effectJournal::record([&] { undone += "c"; });
        }
        EXPECT_EQ(undone, "cb");
        EXPECT_EQ(effectJournal::currentPass(), outerPass);
        effectJournal::record([&] { undone += "d"; });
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
        effectJournal::record([&] { value = 1; });
        throw std::runtime_error("left");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(value, 1);
}

// An undo that fails leaves the state half restored, so the compile must
// end with that failure: from the pass's end, or, while another exception
// leaves the pass, from whatever asks the journal next.
TEST(EffectJournalTest, AFailedUndoEndsTheCompileWithItsException)
{
    effectJournal::reset();
    std::string undone;
    EXPECT_THROW(
        {
            effectJournal::Pass pass;
            effectJournal::record([&] { undone += "a"; });
            effectJournal::record([] { throw std::bad_alloc(); });
            effectJournal::record([&] { undone += "c"; });
        },
        std::bad_alloc);
    EXPECT_EQ(undone, "c");
    EXPECT_FALSE(effectJournal::recording());
    EXPECT_NO_THROW(effectJournal::throwIfBroken());

    const std::function<void()> askers[] = {
        [] { effectJournal::throwIfBroken(); },
        [] { effectJournal::Pass next; },
        [] {
            effectJournal::Pass next;
            effectJournal::record([] {});
        },
    };
    for (const auto& ask : askers) {
        effectJournal::reset();
        try {
            effectJournal::Pass pass;
            effectJournal::record([] { throw std::bad_alloc(); });
            throw std::runtime_error("left");
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(effectJournal::recording());
        EXPECT_THROW(ask(), std::bad_alloc);
    }
    effectJournal::reset();
    EXPECT_NO_THROW(effectJournal::throwIfBroken());
}

TEST(EffectJournalTest, APassEndingBeforeOneOpenedInsideItIsAnInternalError)
{
    effectJournal::reset();
    std::string undone;
    // Held where no scope ends it in order; its end may throw, which the
    // standard holders do not allow.
    effectJournal::Pass* inner = nullptr;
    try {
        effectJournal::Pass outer;
        effectJournal::record([&] { undone += "a"; });
        inner = new effectJournal::Pass;
        effectJournal::record([&] { undone += "b"; });
    } catch (const CompilerException& e) {
        EXPECT_NE(std::string(e.what()).find("Internal compiler error"), std::string::npos);
    }
    // Both passes' undos ran; the inner pass ends without touching what
    // encloses it.
    EXPECT_EQ(undone, "ba");
    EXPECT_FALSE(effectJournal::recording());
    EXPECT_THROW(delete inner, CompilerException);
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
        {
            effectJournal::Pass pass;
            for (int i = 0; i < 20000; ++i) {
                effectJournal::record([&ran, i, text = std::string(static_cast<std::size_t>(i % 40), 'x')] {
                    EXPECT_EQ(text.size(), static_cast<std::size_t>(i % 40));
                    ran.push_back(i);
                });
                if (i == 7000) {
                    std::array<char, 100000> large{};
                    large.back() = 'L';
                    effectJournal::record([&ran, large] { ran.push_back(large.back() == 'L' ? -1 : -2); });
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
// and the compile's next poll ends it. A pass of a few undos asks nothing.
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
        {
            effectJournal::Pass outer;
            effectJournal::record([&] { ++outerUndone; });
            {
                effectJournal::Pass inner;
                for (int i = 0; i < 4 * asked; ++i) {
                    effectJournal::record([&undone, i] { undone.push_back(i); });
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
        EXPECT_EQ(outerUndone, 1);
        EXPECT_EQ(undone.size(), static_cast<std::size_t>(2 * asked));
        EXPECT_FALSE(effectJournal::recording());
        EXPECT_THROW(stopIfCancelled(), CompileCancelled);
    }).join();
}
