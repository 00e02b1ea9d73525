#include "frontend/EffectJournal.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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
