#include "asm/AsmOptimizer.hpp"

#include "asm/GraphLinks.hpp"
#include "asm/AsmCommandWords.hpp"
#include "asm/Node.hpp"
#include "asm/OptimizeException.hpp"
#include "support/CancelCallback.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace velora {

namespace {

bool isBranch(const Asm& entry)
{
    return words::isBranchWord(entry.command.command);
}

bool isUnconditionalJump(const Assembler& command)
{
    return command.command == words::kJmp ||
           (command.command == words::kBrz && command.reg1 == kR0);
}

void deleteEntry(Asm& entry)
{
    entry.command.command = Assembler::eEMPTY;
}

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

std::vector<Asm> AsmOptimizer::removeUnreachableCode(std::vector<Asm> program)
{
    program_ = std::move(program);
    if ((passes_ & eUNREACHABLE_CODE) == 0) {
        return std::move(program_);
    }
    // A label ends an unreachable stretch only when a branch that is still in
    // the program and lies before it targets it; a backward branch after the
    // label cannot reach it from the dead code's side.
    std::unordered_set<std::string> targetsSoFar;
    bool unreachable = false;
    CancelCountdown ticks(kCancelStride);
    for (Asm& entry : program_) {
        ticks.tick();
        Assembler& command = entry.command;
        if (!unreachable) {
            if (isBranch(entry)) {
                targetsSoFar.insert(command.label);
            }
            unreachable = isUnconditionalJump(command);
            continue;
        }
        if (command.command == Assembler::eLABEL) {
            unreachable = targetsSoFar.count(command.label) == 0;
            continue;
        }
        deleteEntry(entry);
        if (entry.node) {
            removeNode(entry.node);
        }
    }
    return std::move(program_);
}

std::vector<Asm> AsmOptimizer::optimize(std::vector<Asm> program)
{
    program_ = std::move(program);
    if (passes_ & eBRANCH_TO_NEXT_LABEL) {
        removeBranchesToNextLabel();
    }
    if (passes_ & eLABELS) {
        removeUnreferencedLabels();
        mergeAdjacentLabels();
    }
    if (passes_ & ePEEPHOLE) {
        foldConstantPairs();
    }
    if (passes_ & eREGISTERS) {
        allocateWithReloadFallback();
    }
    reportPrintEntries();
    return std::move(program_);
}

void AsmOptimizer::removeBranchesToNextLabel()
{
    // Each walk stops at the next instruction, so the walks of different
    // branches never overlap and the pass stays linear.
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i = 0; i < program_.size(); ++i) {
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

void AsmOptimizer::removeUnreferencedLabels()
{
    std::unordered_set<std::string> targets;
    CancelCountdown ticks(kCancelStride);
    for (const Asm& entry : program_) {
        ticks.tick();
        if (isBranch(entry)) {
            targets.insert(entry.command.label);
        }
    }
    for (Asm& entry : program_) {
        ticks.tick();
        if (entry.command.command == Assembler::eLABEL && targets.count(entry.command.label) == 0) {
            deleteLabel(entry);
        }
    }
}

void AsmOptimizer::mergeAdjacentLabels()
{
    std::unordered_map<std::string, std::vector<std::size_t>> branchesByTarget;
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i = 0; i < program_.size(); ++i) {
        ticks.tick();
        if (isBranch(program_[i])) {
            branchesByTarget[program_[i].command.label].push_back(i);
        }
    }
    for (std::size_t i = 0; i < program_.size(); ++i) {
        ticks.tick();
        if (program_[i].command.command != Assembler::eLABEL) {
            continue;
        }
        const std::string survivor = program_[i].command.label;
        for (std::size_t j = i + 1;
             j < program_.size() && program_[j].command.command == Assembler::eLABEL; ++j) {
            Asm& merged = program_[j];
            const std::string mergedName = merged.command.label;
            if (mergedName != survivor) {
                auto found = branchesByTarget.find(mergedName);
                if (found != branchesByTarget.end()) {
                    std::vector<std::size_t> moved = std::move(found->second);
                    branchesByTarget.erase(found);
                    std::vector<std::size_t>& into = branchesByTarget[survivor];
                    for (std::size_t index : moved) {
                        program_[index].command.label = survivor;
                        into.push_back(index);
                    }
                }
            }
            deleteLabel(merged);
        }
    }
}

void AsmOptimizer::foldConstantPairs()
{
    // addi R, R0, 0; addiu R, R, hi  ->  (deleted); addiu R, R0, hi
    const AsmValue zero(int32_t{0});
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i = 0; i + 1 < program_.size(); ++i) {
        ticks.tick();
        Asm& low = program_[i];
        const Assembler& command = low.command;
        if (low.disableOpt || command.command != words::kAddi || !(command.reg1 == kR0) ||
            command.values.size() != 1 || !(command.values[0] == zero)) {
            continue;
        }
        Assembler& high = program_[i + 1].command;
        if (high.command == words::kAddiu && high.reg1 == high.reg2 && high.reg1 == command.reg2) {
            deleteEntry(low);
            high.reg1 = kR0;
        }
    }
}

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
        const std::string text =
            entry.command.values.empty() ? std::string() : entry.command.values[0].toString();
        const LineReporter& report = command == Assembler::eERR ? errorCallback_ : infoCallback_;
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
    return cancel && cancel->poll();
}

void AsmOptimizer::removeNode(std::shared_ptr<Node> node)
{
    velora::removeNode(std::move(node));
}

void AsmOptimizer::replaceChild(std::shared_ptr<Node> parent, std::shared_ptr<Node> oldChild,
                                std::shared_ptr<Node> newChild)
{
    velora::replaceChild(std::move(parent), std::move(oldChild), std::move(newChild));
}

}  // namespace velora
