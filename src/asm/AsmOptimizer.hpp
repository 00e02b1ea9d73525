#pragma once

#include "asm/Asm.hpp"
#include "frontend/AsmRegister.hpp"
#include "support/Reporter.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora {

class CancelCallback;
class Node;

// Cleans the program list up: removes unreachable code, redundant branches and
// labels, folds small patterns, and maps the unlimited virtual registers onto
// the device's registers. Passes rewrite entries in place; a deleted entry
// becomes an empty entry (command -1) that the assembler skips, so entry
// positions stay stable for everything that refers to them.
class AsmOptimizer {
public:
    // Bits of the pass mask.
    enum Pass : uint64_t {
        eBRANCH_TO_NEXT_LABEL = 1,
        eLABELS = 2,
        eUNREACHABLE_CODE = 4,
        ePEEPHOLE = 8,  // also enables dead-write removal and copy folding
        eREGISTERS = 16,
    };

    AsmOptimizer(uint64_t registerCount, uint64_t passes, LineReporter errorCallback,
                 LineReporter infoCallback, std::weak_ptr<CancelCallback> cancel = {});

    // Runs the unreachable-code pass (bit 4) on the program, which it takes
    // over and hands back.
    std::vector<Asm> removeUnreachableCode(std::vector<Asm> program);

    // Runs the selected passes, then reports and (unless the mask is 0) drops
    // the msg and err entries. Throws OptimizeException when the registers do
    // not fit even after reloading constants. Takes the program over and
    // hands it back, like removeUnreachableCode.
    std::vector<Asm> optimize(std::vector<Asm> program);

    // Graph edits that keep the play/load graph consistent when a placeholder
    // entry goes away; they forward to asm/GraphLinks.hpp, the home of every
    // graph edit.
    static void removeNode(std::shared_ptr<Node> node);
    static void replaceChild(std::shared_ptr<Node> parent, std::shared_ptr<Node> oldChild,
                             std::shared_ptr<Node> newChild);

    // The register stage, step by step (see DeadWriteRemoval.cpp,
    // RegisterAllocation.cpp and ConstantReloading.cpp); they work on
    // `program()`. allocateRegisters throws OptimizeException when the
    // registers do not fit, leaving the program as it was.
    int64_t removeDeadWrites();
    void allocateRegisters(int64_t registerRange);
    int64_t rematerializeConstants(int64_t registerRange);

    const std::vector<Asm>& program() const { return program_; }
    void setProgram(std::vector<Asm> program) { program_ = std::move(program); }

private:
    // The positions of the branches and labels: the label passes only ever
    // empty entries, so these are all that they have to look at.
    std::vector<std::size_t> branchesAndLabels() const;
    void removeBranchesToNextLabel(const std::vector<std::size_t>& labelled);
    void removeUnreferencedLabels(const std::vector<std::size_t>& labelled);
    void mergeAdjacentLabels(const std::vector<std::size_t>& labelled);
    void foldConstantPairs();
    void allocateWithReloadFallback();
    void reportPrintEntries();
    bool cancelRequested(const std::shared_ptr<CancelCallback>& cancel) const;

    uint64_t registerCount_;
    uint64_t passes_;
    std::vector<Asm> program_;
    LineReporter errorCallback_;
    LineReporter infoCallback_;
    std::weak_ptr<CancelCallback> cancel_;
};

}  // namespace velora
