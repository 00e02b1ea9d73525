/*
 * Runs cleanup passes over a program list kept in program_; each public entry point takes the list
 * over by move and hands it back by move. optimize runs, each gated by a bit of passes_ and in
 * this order, the three label passes, the constant-pair fold and the register stage, then reports
 * msg and err entries. The label passes and the fold only empty entries by setting their command
 * to eEMPTY and never erase them, so the branch and label positions collected once by
 * branchesAndLabels stay valid across all three label passes.
 */
#include "asm/AsmOptimizer.hpp"

#include "asm/GraphLinks.hpp"
#include "asm/AsmCommandWords.hpp"
#include "asm/LabelNames.hpp"
#include "asm/Node.hpp"
#include "asm/OptimizeException.hpp"
#include "asm/RegisterRoles.hpp"
#include "support/CancelCallback.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace velora {

namespace {

// The label field of a branch holds the name of its target; the passes below rely on this.
bool isBranch(const Asm& entry)
{
    return words::isBranchWord(entry.command.command);
}

// Only the command changes: the label text, the graph node and the line stay, so callers that must
// drop the node do that themselves.
void deleteEntry(Asm& entry)
{
    entry.command.command = Assembler::eEMPTY;
}

// Clears the name as well, for label entries whose name goes away with them.
void deleteLabel(Asm& entry)
{
    deleteEntry(entry);
    entry.command.label.clear();
}

}  // namespace

AsmOptimizer::AsmOptimizer(uint64_t registerCount, uint64_t passes, LineReporter errorCallback,
                           LineReporter infoCallback, std::weak_ptr<CancelCallback> cancel)
    : registerCount_(registerCount),
      passes_(passes),
      errorCallback_(std::move(errorCallback)),
      infoCallback_(std::move(infoCallback)),
      cancel_(std::move(cancel))
{
}

// Makes one walk in program order with an unreachable flag. While the code is reachable, each
// branch's target is recorded and an unconditional jump turns the flag on. While it is
// unreachable, every non-label entry is emptied, and a label turns the flag off only if an earlier
// live branch names it. Example: j L1; add; L2:; sub; L1: records L1, empties add and sub, keeps
// L2 (no target so far) and resumes at L1.
std::vector<Asm> AsmOptimizer::removeUnreachableCode(std::vector<Asm> program)
{
    program_ = std::move(program);
    if ((passes_ & eUNREACHABLE_CODE) == 0) {
        return std::move(program_);
    }
    // A label ends an unreachable stretch only when a branch that is still in
    // the program and lies before it targets it; a backward branch after the
    // label cannot reach it from the dead code's side.
    LabelNames targetsSoFar;
    bool unreachable = false;
    CancelCountdown ticks(kCancelStride);
    for (Asm& entry : program_) {
        ticks.tick();
        Assembler& command = entry.command;
        if (!unreachable) {
            if (isBranch(entry)) {
                targetsSoFar.add(command.label.str());
            }
            // This is checked after the add, so a jump's own target already counts for the labels
            // after it.
            unreachable = command.isUnconditionalJump();
            continue;
        }
        // Labels are kept even inside dead code and only change the flag. Branches in dead code
        // are emptied without being recorded, so they cannot revive a later label.
        if (command.command == Assembler::eLABEL) {
            unreachable = targetsSoFar.find(command.label.str()) == LabelNames::kAbsent;
            continue;
        }
        deleteEntry(entry);
        // Placeholder entries carry a graph node, which is unlinked here so that the graph keeps
        // no node for an emptied entry.
        if (entry.node) {
            removeNode(entry.node);
        }
    }
    return std::move(program_);
}

// Order matters here. Dropping branches to the next label first leaves those labels unreferenced,
// so the next pass removes them, and merging then works only on the labels that survive.
std::vector<Asm> AsmOptimizer::optimize(std::vector<Asm> program)
{
    program_ = std::move(program);
    const std::vector<std::size_t> labelled =
        (passes_ & (eBRANCH_TO_NEXT_LABEL | eLABELS)) != 0 ? branchesAndLabels() : std::vector<std::size_t>();
    if (passes_ & eBRANCH_TO_NEXT_LABEL) {
        removeBranchesToNextLabel(labelled);
    }
    if (passes_ & eLABELS) {
        removeUnreferencedLabels(labelled);
        mergeAdjacentLabels(labelled);
    }
    if (passes_ & ePEEPHOLE) {
        foldConstantPairs();
    }
    if (passes_ & eREGISTERS) {
        allocateWithReloadFallback();
    }
    // This runs whatever the mask is, so msg and err entries are reported even with every pass
    // off.
    reportPrintEntries();
    return std::move(program_);
}

std::vector<std::size_t> AsmOptimizer::branchesAndLabels() const
{
    std::vector<std::size_t> positions;
    CancelCountdown ticks(kCancelStride);
    std::size_t i = 0;
    for (const Asm& entry : program_) {
        ticks.tick();
        if (isBranch(entry) || entry.command.command == Assembler::eLABEL) {
            positions.push_back(i);
        }
        ++i;
    }
    return positions;
}

void AsmOptimizer::removeBranchesToNextLabel(const std::vector<std::size_t>& labelled)
{
    // Each walk stops at the next instruction, so the walks of different
    // branches never overlap and the pass stays linear.
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i : labelled) {
        ticks.tick();
        Asm& branch = program_[i];
        if (branch.disableOpt || !isBranch(branch)) {
            continue;
        }
        for (std::size_t j = i + 1; j < program_.size(); ++j) {
            const Assembler& next = program_[j].command;
            if (next.command == Assembler::eEMPTY || next.command == Assembler::eCOMMENT) {
                continue;
            }
            // Other labels are stepped over because they hold no instruction. In beq L2; L1:; L2:
            // the beq is emptied, while any other entry before the matching label keeps the
            // branch.
            if (next.command == Assembler::eLABEL) {
                if (next.label != branch.command.label) {
                    continue;
                }
                deleteEntry(branch);
            }
            break;
        }
    }
}

// Makes two walks over the positions. The first collects every branch target still present
// (emptied branches no longer count). The second empties each label that no branch names and
// clears its text.
void AsmOptimizer::removeUnreferencedLabels(const std::vector<std::size_t>& labelled)
{
    LabelNames targets;
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i : labelled) {
        ticks.tick();
        if (isBranch(program_[i])) {
            targets.add(program_[i].command.label.str());
        }
    }
    for (std::size_t i : labelled) {
        ticks.tick();
        Asm& entry = program_[i];
        if (entry.command.command == Assembler::eLABEL &&
            targets.find(entry.command.label.str()) == LabelNames::kAbsent) {
            deleteLabel(entry);
        }
    }
}

// Each label that is still a label when reached absorbs the run of labels directly after it: each
// merged label is emptied and its name's branch list is spliced onto the survivor's. Example: A:
// B: with beq A, j B, bne B gives the lists A=[0] and B=[1,2]. The splice links 0 to 1 and sets
// A's last to 2, and the final walk renames j and bne to A.
void AsmOptimizer::mergeAdjacentLabels(const std::vector<std::size_t>& labelled)
{
    // The branches naming each name, as lists linked through `next`, so that
    // handing all of one name's branches to another name is one link however
    // often it happens; a branch takes the name of the list it ends in.
    struct Branch {
        std::size_t index;
        int32_t name;  // as found in the program
        int32_t next;  // in its list, or -1
    };
    struct List {
        int32_t first = -1;
        int32_t last = -1;
    };
    LabelNames names;
    std::vector<Branch> branches;
    std::vector<List> byName;
    // byName gains a list exactly when add returns a number equal to its size, that is, a name not
    // seen before.
    const auto listOf = [&](std::string_view name) -> int32_t {
        const int32_t number = names.add(name);
        if (static_cast<std::size_t>(number) == byName.size()) {
            byName.emplace_back();
        }
        return number;
    };
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i : labelled) {
        ticks.tick();
        if (isBranch(program_[i])) {
            const int32_t name = listOf(program_[i].command.label.str());
            const auto branch = static_cast<int32_t>(branches.size());
            branches.push_back({i, name, -1});
            List& list = byName[static_cast<std::size_t>(name)];
            (list.first < 0 ? list.first : branches[static_cast<std::size_t>(list.last)].next) = branch;
            list.last = branch;
        }
    }
    for (std::size_t i : labelled) {
        ticks.tick();
        // Labels emptied by an earlier merge in this loop are no longer labels and are skipped, so
        // a run A: B: C: is handled once, from A.
        if (program_[i].command.command != Assembler::eLABEL) {
            continue;
        }
        const int32_t survivor = listOf(program_[i].command.label.str());
        // Only directly adjacent labels merge. An empty or comment entry between them ends the
        // run, and so does a label emptied by the unreferenced-label pass.
        for (std::size_t j = i + 1;
             j < program_.size() && program_[j].command.command == Assembler::eLABEL; ++j) {
            Asm& merged = program_[j];
            const int32_t mergedName = names.find(merged.command.label.str());
            // find is used instead of add because a merged name with no branches has nothing to
            // move; a repeat of the survivor's own name is simply emptied.
            if (mergedName != LabelNames::kAbsent && mergedName != survivor) {
                List& from = byName[static_cast<std::size_t>(mergedName)];
                List& into = byName[static_cast<std::size_t>(survivor)];
                if (from.first >= 0) {
                    (into.first < 0 ? into.first : branches[static_cast<std::size_t>(into.last)].next) =
                        from.first;
                    into.last = from.last;
                    from = List();
                }
            }
            deleteLabel(merged);
        }
    }
    // The names are views of the program's texts, some of which this
    // rewrites: the new texts are copied out first.
    std::vector<std::pair<std::size_t, std::string>> renamed;
    for (std::size_t name = 0; name < byName.size(); ++name) {
        for (int32_t at = byName[name].first; at >= 0; at = branches[static_cast<std::size_t>(at)].next) {
            ticks.tick();
            const Branch& branch = branches[static_cast<std::size_t>(at)];
            if (static_cast<std::size_t>(branch.name) != name) {
                renamed.emplace_back(branch.index, names.name(static_cast<int32_t>(name)));
            }
        }
    }
    for (auto& [index, text] : renamed) {
        program_[index].command.label = std::move(text);
    }
}

// The low entry needs reg1 R0 and a single value that is a signed zero. The high entry needs to be
// an addiu with reg1 and reg2 both equal to the low entry's reg2. When both hold, low is emptied
// and high's reg1 becomes R0.
void AsmOptimizer::foldConstantPairs()
{
    // addi R, R0, 0; addiu R, R, hi  ->  (deleted); addiu R, R0, hi
    CancelCountdown ticks(kCancelStride);
    const std::size_t size = program_.size();
    for (std::size_t i = 0; i + 1 < size; ++i) {
        ticks.tick();
        Asm& low = program_[i];
        const Assembler& command = low.command;
        if (low.disableOpt || command.command != words::kAddi || !(command.reg1 == kR0) ||
            command.values.size() != 1 || !registerRoles::isSignedZero(command.values[0])) {
            continue;
        }
        Assembler& high = program_[i + 1].command;
        // Only position i + 1 is checked, so an empty or comment entry in between prevents the
        // fold. After a fold the next step looks at the addiu, which never matches as low.
        if (high.command == words::kAddiu && high.reg1 == high.reg2 && high.reg1 == command.reg2) {
            deleteEntry(low);
            high.reg1 = kR0;
        }
    }
}

// removeDeadWrites runs only once, and its range is reused for the retry. A second
// OptimizeException is not caught and leaves optimize.
void AsmOptimizer::allocateWithReloadFallback()
{
    const int64_t registerRange = removeDeadWrites();
    try {
        allocateRegisters(registerRange);
    } catch (const OptimizeException&) {
        // A failed allocation has renamed nothing: start over from the same
        // program with the constants reloaded.
        allocateRegisters(rematerializeConstants(registerRange));
    }
}

void AsmOptimizer::reportPrintEntries()
{
    CancelCountdown ticks(kCancelStride);
    for (Asm& entry : program_) {
        ticks.tick();
        const uint32_t command = entry.command.command;
        if (command != Assembler::eERR && command != Assembler::eMSG) {
            continue;
        }
        // Only the first value is reported; an entry with no values reports an empty text.
        const std::string text =
            entry.command.values.empty() ? std::string() : entry.command.values[0].toString();
        const LineReporter& report = command == Assembler::eERR ? errorCallback_ : infoCallback_;
        // With no callback the report is skipped, but the entry is still emptied when the mask is
        // nonzero.
        if (report) {
            report(text, entry.line);
        }
        if (passes_ != 0) {
            deleteEntry(entry);
        }
    }
}

bool AsmOptimizer::cancelRequested(const std::shared_ptr<CancelCallback>& cancel) const
{
    // A null pointer counts as no request.
    return cancel && cancel->poll();
}

void AsmOptimizer::removeNode(std::shared_ptr<Node> node)
{
    // The call is qualified with velora:: because an unqualified call inside the class would find
    // this static member first and call itself.
    velora::removeNode(std::move(node));
}

void AsmOptimizer::replaceChild(std::shared_ptr<Node> parent, std::shared_ptr<Node> oldChild,
                                std::shared_ptr<Node> newChild)
{
    // Qualified for the same reason as removeNode.
    velora::replaceChild(std::move(parent), std::move(oldChild), std::move(newChild));
}

}  // namespace velora
