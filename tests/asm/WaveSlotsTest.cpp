/*
 * Tests WaveSlots, a sized sequence of optional strings. A slot that was never written reads as
 * empty and compares equal to one that was written and then reset. Writes, copies, moves and
 * push_back each keep their own slots. at() throws std::out_of_range past the end, for both const
 * and mutable access.
 */
#include "asm/WaveSlots.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace velora;
using ::testing::ElementsAre;

namespace {
// The empty slot value that every unwritten or reset slot must compare equal to.
const std::optional<std::string> none;
}

TEST(WaveSlots, UnwrittenSlotsReadEmptyAndCompareEqualToWrittenEmptyOnes)
{
    const WaveSlots lazy(3);
    EXPECT_EQ(lazy.size(), 3u);
    EXPECT_FALSE(lazy.empty());
    EXPECT_THAT(lazy, ElementsAre(none, none, none));
    EXPECT_EQ(lazy.at(2), none);

    WaveSlots written(3);
    written[1] = "w";
    // Resetting after a write puts the slot back to empty, so equality must compare slot values
    // and not whether a slot was ever touched.
    written[1].reset();
    EXPECT_EQ(lazy, written);
    EXPECT_EQ(lazy, (WaveSlots{none, none, none}));
    // All slots are empty on both sides, but the sizes are 3 and 2, so the two are unequal.
    EXPECT_FALSE(lazy == WaveSlots(2));
}

TEST(WaveSlots, WritesLandInTheirSlotAndSurviveCopiesAndGrowth)
{
    WaveSlots slots(2);
    slots.at(1) = "b";
    WaveSlots copy = slots;
    copy[0] = "a";
    EXPECT_THAT(slots, ElementsAre(none, std::optional<std::string>("b")));
    EXPECT_THAT(copy, ElementsAre(std::optional<std::string>("a"), std::optional<std::string>("b")));

    copy.push_back(std::nullopt);
    copy.push_back("d");
    EXPECT_THAT(copy, ElementsAre(std::optional<std::string>("a"), std::optional<std::string>("b"), none,
                                  std::optional<std::string>("d")));

    WaveSlots moved = std::move(copy);
    EXPECT_EQ(moved.size(), 4u);
    // The move must leave the source with no slots at all, not three empty ones.
    EXPECT_TRUE(copy.empty());
    WaveSlots grown;
    grown.push_back("x");
    EXPECT_THAT(grown, ElementsAre(std::optional<std::string>("x")));
}

TEST(WaveSlots, IndexPastTheEndIsOutOfRangeWrittenOrNot)
{
    WaveSlots slots(1);
    const WaveSlots& reading = slots;
    // Pass 0 runs with slot 0 unwritten and pass 1 after writing it, so the range check cannot
    // depend on earlier writes.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_THROW(reading.at(1), std::out_of_range);
        EXPECT_THROW(slots.at(1) = "w", std::out_of_range);
        slots[0] = "w";
    }
}
