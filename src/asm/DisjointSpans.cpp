#include "asm/DisjointSpans.hpp"

#include "support/CancelScope.hpp"

#include <algorithm>
#include <bit>

namespace velora {

namespace {
constexpr std::size_t kWordBits = 64;
constexpr unsigned kWordShift = 6;

// Bits 0..bit of a word.
uint64_t upTo(unsigned bit)
{
    return ~uint64_t{0} >> (kWordBits - 1 - bit);
}

int64_t highestBit(uint64_t word)
{
    return static_cast<int64_t>(kWordBits) - 1 - std::countl_zero(word);
}
}  // namespace

// A program of millions of entries fills megabytes of fresh pages here, so
// the filling asks whether to stop as it goes.
DisjointSpans::DisjointSpans(std::size_t positions) : lastByFirst_(filledCancellable(positions, int32_t{0}))
{
    std::size_t bits = std::max<std::size_t>(positions, 1);
    do {
        const std::size_t words = (bits + kWordBits - 1) / kWordBits;
        levels_.emplace_back(words, 0);
        bits = words;
    } while (bits > 1);
}

bool DisjointSpans::tryAdd(int32_t first, int32_t last)
{
    // Registers are mostly numbered in program order, so most spans start
    // after every span there is, or meet a long one that reaches furthest.
    // Otherwise, as spans are disjoint, only the one that starts last at or
    // before `last` can reach into [first, last].
    if (first <= highestLast_) {
        if (last >= highestFirst_) {
            return false;
        }
        const int64_t before = lastSetAtOrBefore(0, last);
        if (before >= 0 && lastByFirst_[static_cast<std::size_t>(before)] >= first) {
            return false;
        }
    }
    if (last > highestLast_) {
        highestFirst_ = first;
        highestLast_ = last;
    }
    lastByFirst_[static_cast<std::size_t>(first)] = last;
    auto position = static_cast<std::size_t>(first);
    for (std::vector<uint64_t>& level : levels_) {
        level[position >> kWordShift] |= uint64_t{1} << (position % kWordBits);
        position >>= kWordShift;
    }
    return true;
}

void DisjointSpans::clear()
{
    highestFirst_ = -1;
    highestLast_ = -1;
    for (std::vector<uint64_t>& level : levels_) {
        std::fill(level.begin(), level.end(), 0);
    }
}

int64_t DisjointSpans::lastSetAtOrBefore(std::size_t level, int64_t position) const
{
    if (position < 0) {
        return -1;
    }
    const std::vector<uint64_t>& words = levels_[level];
    const auto word = static_cast<std::size_t>(position) >> kWordShift;
    const uint64_t here = words[word] & upTo(static_cast<unsigned>(position % kWordBits));
    if (here != 0) {
        return static_cast<int64_t>(word * kWordBits) + highestBit(here);
    }
    if (level + 1 == levels_.size()) {
        return -1;  // the top level is one word
    }
    const int64_t earlier = lastSetAtOrBefore(level + 1, static_cast<int64_t>(word) - 1);
    if (earlier < 0) {
        return -1;
    }
    return earlier * static_cast<int64_t>(kWordBits) + highestBit(words[static_cast<std::size_t>(earlier)]);
}

}  // namespace velora
