#pragma once

#include "asm/AsmExpression.hpp"

#include <memory>

namespace velora {

class AsmParserContext;

// The builders that the assembler-text parser's actions call. Each returns a
// newly made expression, or null where the text gives nothing to build.
using AsmExpressionOwner = std::unique_ptr<AsmExpression>;

AsmExpressionOwner makeAsmNumber(int value);
AsmExpressionOwner makeAsmRegister(int number);
// Null for an empty text.
AsmExpressionOwner makeAsmLabelReference(const char* text);
AsmExpressionOwner makeAsmArgumentList(AsmExpressionOwner operand);
AsmExpressionOwner appendAsmArgument(AsmExpressionOwner list, AsmExpressionOwner operand);

// A statement from its parts: the argument list (may be null), the mnemonic
// token (a label reference, may be null), its index, and the label defined on
// the line (may be null). Reports unknown mnemonics, repeated labels and lines
// that hold neither mnemonic nor label.
AsmExpressionOwner makeAsmStatement(AsmParserContext& context, AsmExpressionOwner arguments,
                                    AsmExpressionOwner token, int index, const char* labelName);

}  // namespace velora
