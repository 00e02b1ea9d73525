#pragma once

#include "asm/Asm.hpp"

#include <cstdint>
#include <vector>

namespace velora {

// The labels of a program and the entries that name them, for widening live
// ranges over loops. Names are resolved to numbers once, so that widening
// the many ranges of a long program hashes no text.
class LiveRangeLabels {
public:
    explicit LiveRangeLabels(const std::vector<Asm>& program);

    // A label inside [first, last) that no branch inside that span names is
    // entered from outside; the first entry naming it, when outside the span,
    // widens the range to reach it.
    void widen(int32_t& first, int32_t& last) const;

private:
    struct Label {
        int32_t index;
        int32_t name;
    };

    bool hasBranchWithin(int32_t name, int32_t first, int32_t last) const;

    std::vector<Label> labels_;             // in program order
    std::vector<int32_t> firstReference_;   // by name: the first real entry naming it, or -1
    std::vector<int32_t> branchesFrom_;     // by name: where its branches start in branches_
    std::vector<int32_t> branches_;         // positions of branches, by name, ascending
};

}  // namespace velora
