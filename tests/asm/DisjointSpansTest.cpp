/*
 * Checks DisjointSpans, which accepts an inclusive range of positions only if it shares no
 * position with any range accepted before, within a capacity fixed at construction. One test walks
 * hand-picked cases in order; the other checks random spans against a plain vector of occupied
 * positions.
 */
#include "asm/DisjointSpans.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace velora;

TEST(DisjointSpans, AddsExactlyTheSpansThatTouchNoneBefore)
{
    struct Case {
        int32_t first;
        int32_t last;
        bool added;
    };
    // Ranges include both ends: [9, 10] is refused because 9 belongs to [0, 9] and 10 to [10, 20].
    const Case cases[] = {
        {10, 20, true},  {21, 21, true},  {20, 25, false},  // shares 20 and 21
        {0, 9, true},    {5, 5, false},   {22, 30, true},   // in front, inside, after
        {31, 31, true},  {9, 10, false},
    };
    DisjointSpans spans(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.first << ", " << c.last << "]");
        EXPECT_EQ(spans.tryAdd(c.first, c.last), c.added);
    }
    // clear forgets every range, so [5, 5], refused earlier, is accepted again.
    spans.clear();
    EXPECT_TRUE(spans.tryAdd(5, 5));
}

// Spans in any order over positions that need every level of the bit set
// (more than 64 * 64 positions): the answers match a plain occupancy map.
TEST(DisjointSpans, AgreesWithAnOccupancyMapOverManyWords)
{
    constexpr int32_t kPositions = 300000;
    // A fixed seed makes any failing span reproducible.
    std::mt19937 random(7);
    DisjointSpans spans(kPositions);
    // The second round runs on the cleared set, so any range left over from the first round would
    // show up as a wrong refusal.
    for (int round = 0; round < 2; ++round) {
        std::vector<bool> taken(kPositions, false);
        for (int n = 0; n < 4000; ++n) {
            const auto first = static_cast<int32_t>(random() % kPositions);
            // Every third span may be up to 5000 positions long so that it crosses many words; the
            // end is clamped to stay within capacity.
            const int32_t length = n % 3 == 0 ? static_cast<int32_t>(random() % 5000) : static_cast<int32_t>(random() % 40);
            const int32_t last = std::min(kPositions - 1, first + length);
            bool free = true;
            for (int32_t p = first; p <= last && free; ++p) {
                free = !taken[static_cast<std::size_t>(p)];
            }
            ASSERT_EQ(spans.tryAdd(first, last), free) << "[" << first << ", " << last << "] in round " << round;
            if (free) {
                for (int32_t p = first; p <= last; ++p) {
                    taken[static_cast<std::size_t>(p)] = true;
                }
            }
        }
        spans.clear();
    }
}
