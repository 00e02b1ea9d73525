#pragma once

#include "asm/AsmExpression.hpp"
#include "asm/MnemonicMemo.hpp"
#include "support/Reporter.hpp"

#include <cstdint>
#include <string>

namespace velora {

class LabelTable;

// Register and address limits of the target that the encoder checks.
struct EncoderLimits {
    uint64_t registerCount;
    uint64_t userRegisterCount;
};

// Turns one assembler statement into its 32-bit word. Problems are handed to
// the error sink and encoding goes on with the field left 0, so that one run
// reports every problem of a program.
class InstructionEncoder {
public:
    InstructionEncoder(EncoderLimits limits, const LabelTable& labels, Reporter addError);

    // 0 without a message for anything but a statement, or a statement
    // without a command.
    uint32_t encodeInstruction(const AsmExpression& statement) const;

    uint32_t encodeLoad(uint32_t command, const AsmExpression& statement) const;
    uint32_t encodeRegisterForm(uint32_t command, const AsmExpression& statement) const;
    uint32_t encodeExtended(uint32_t command, const AsmExpression& statement) const;

    // The register number, unshifted.
    uint32_t registerOperand(const AsmExpression& operand) const;
    // The contents of a field `bits` wide: a number (negative ones in two's
    // complement) or a label's word address.
    uint32_t valueOperand(const AsmExpression& operand, unsigned bits) const;

private:
    EncoderLimits limits_;
    const LabelTable& labels_;
    Reporter addError_;
    // Only a memo: encoding stays a read of the statement.
    mutable MnemonicMemo formats_;
};

}  // namespace velora
