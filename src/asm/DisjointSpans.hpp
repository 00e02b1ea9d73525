#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velora {

// The live ranges already packed into one device register: closed spans
// [first, last] of entry positions below a bound, pairwise disjoint. A span
// is added only when it shares no position with those already there. Spans
// arrive in register order, which is not position order, so the spans are
// kept by their first position in a bit set with a summary bit per word
// (levels up to a single word): finding the span that starts last at or
// before a position costs a few word reads, adding one as many writes, with
// no allocation.
class DisjointSpans {
public:
    explicit DisjointSpans(std::size_t positions);

    // True when [first, last] was disjoint from every span and is now one.
    bool tryAdd(int32_t first, int32_t last);
    void clear();

private:
    // The largest set position at or before `position` on `level`, or -1.
    int64_t lastSetAtOrBefore(std::size_t level, int64_t position) const;

    std::vector<std::vector<uint64_t>> levels_;  // [0]: a bit per start position
    std::vector<int32_t> lastByFirst_;           // valid where a start bit is set
    int32_t highestFirst_ = -1;                  // the span that reaches furthest
    int32_t highestLast_ = -1;
};

}  // namespace velora
