/*
 * Indexes a program's labels once so that many live ranges can be widened cheaply. The constructor
 * numbers label names with LabelNames and records each label's position and the first real entry
 * naming each label. It also builds a per-name list of branch positions in a compressed layout:
 * branchesFrom_ holds prefix sums of counts, and branches_ holds positions grouped by name. widen
 * binary-searches the labels inside a range and checks each one against its name's branch list.
 */
#include "asm/LiveRangeLabels.hpp"

#include "asm/AsmCommandWords.hpp"
#include "asm/LabelNames.hpp"
#include "asm/RegisterRoles.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

namespace velora {

LiveRangeLabels::LiveRangeLabels(const std::vector<Asm>& program)
{
    LabelNames names;
    std::vector<int32_t> referring;  // branches and real entries that name a label
    CancelCountdown ticks(kCancelStride);
    const std::size_t size = program.size();
    for (std::size_t i = 0; i < size; ++i) {
        ticks.tick();
        const Assembler& command = program[i].command;
        if (command.command == Assembler::eLABEL) {
            // Labels are pushed in increasing position, so labels_ is sorted by index, which
            // widen's lower_bound needs.
            labels_.push_back({static_cast<int32_t>(i), names.add(command.label.str())});
        } else if (words::isBranchWord(command.command) ||
                   (registerRoles::isReal(program[i]) && !command.label.empty())) {
            referring.push_back(static_cast<int32_t>(i));
        }
    }

    // Only names of labels matter: a branch to a name no label has never
    // widens anything.
    firstReference_.assign(names.size(), -1);
    // The referring entries are resolved only after every label has been added, so a branch ahead
    // of its label still finds the name.
    branchesFrom_.assign(names.size() + 1, 0);
    std::vector<std::pair<int32_t, int32_t>> branchNames;  // (name, position), in program order
    for (int32_t index : referring) {
        ticks.tick();
        const Asm& entry = program[static_cast<std::size_t>(index)];
        const Assembler& command = entry.command;
        const bool branch = words::isBranchWord(command.command);
        const bool refers = registerRoles::isReal(entry) && !command.label.empty();
        const int32_t name = names.find(command.label.str());
        if (name == LabelNames::kAbsent) {
            continue;
        }
        if (refers && firstReference_[static_cast<std::size_t>(name)] < 0) {
            firstReference_[static_cast<std::size_t>(name)] = index;
        }
        if (branch) {
            branchNames.emplace_back(name, index);
            // Counting at name + 1 lets the partial sum turn counts into start offsets. Example:
            // counts 2, 0, 1 for names 0, 1, 2 give [0,2,0,1], which becomes [0,2,2,3]; name 0
            // owns branches_ [0,2) and name 2 owns [2,3).
            ++branchesFrom_[static_cast<std::size_t>(name) + 1];
        }
    }
    std::partial_sum(branchesFrom_.begin(), branchesFrom_.end(), branchesFrom_.begin());
    branches_.resize(branchNames.size());
    // filled holds each name's next free place. Filling in program order keeps each name's
    // positions ascending, as hasBranchWithin's lower_bound requires.
    std::vector<int32_t> filled(branchesFrom_.begin(), branchesFrom_.end() - 1);
    for (const auto& [name, index] : branchNames) {
        branches_[static_cast<std::size_t>(filled[static_cast<std::size_t>(name)]++)] = index;
    }
}

void LiveRangeLabels::widen(int32_t& first, int32_t& last) const
{
    // The original bounds are copied, so widening during the loop changes neither which labels are
    // examined nor the span the branch check uses.
    const int32_t from = first;
    const int32_t to = last;
    auto label = std::lower_bound(labels_.begin(), labels_.end(), from,
                                  [](const Label& l, int32_t index) { return l.index < index; });
    for (; label != labels_.end() && label->index < to; ++label) {
        if (hasBranchWithin(label->name, from, to)) {
            continue;
        }
        const int32_t reference = firstReference_[static_cast<std::size_t>(label->name)];
        if (reference < 0) {
            continue;
        }
        // A reference already inside the span leaves both bounds unchanged.
        first = std::min(first, reference);
        last = std::max(last, reference);
    }
}

bool LiveRangeLabels::hasBranchWithin(int32_t name, int32_t first, int32_t last) const
{
    const auto begin = branches_.begin() + branchesFrom_[static_cast<std::size_t>(name)];
    const auto end = branches_.begin() + branchesFrom_[static_cast<std::size_t>(name) + 1];
    // it is the name's first branch at or after first; it lies in the span only if it is before
    // last.
    const auto it = std::lower_bound(begin, end, first);
    return it != end && *it < last;
}

}  // namespace velora
