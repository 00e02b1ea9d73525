#include "frontend/EffectJournal.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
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
