#pragma once

#include "asm/AsmExpression.hpp"
#include "asm/Assembler.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora {

struct DeviceConstants;
class AWGAssemblerImpl;

// Turns a compilation's records, or assembler text, into the sequencer's
// 32-bit words. One instance serves one assembly.
class AWGAssembler {
public:
    // Reads the register and user-register counts of the target.
    explicit AWGAssembler(const DeviceConstants& constants);
    ~AWGAssembler();
    AWGAssembler(AWGAssembler&&) noexcept;
    AWGAssembler& operator=(AWGAssembler&&) noexcept;

    // Fills the machine code, or prints every problem and throws
    // VLAWGCompilerException "Syntax error while assembling machine code".
    void assembleAsmList(const std::vector<Assembler>& records);
    // One statement per line of text (placeholders and comment lines
    // included); throws like assembleAsmList.
    std::vector<std::shared_ptr<AsmExpression>> assembleStringToExpressionsVec(
        const std::string& text);

    const std::vector<uint32_t>& getMachineCode() const;
    // "Assembler Error (line: N): text\n" per problem; empty without any.
    std::string getErrorText() const;
    // Address, word and record text per word, to standard output.
    void printListing(int offset) const;
    // Whether assembling keeps the record texts for printListing (it does
    // unless told otherwise); a caller that never prints saves their making.
    void keepListing(bool keep);

private:
    std::unique_ptr<AWGAssemblerImpl> impl_;
};

}  // namespace velora
