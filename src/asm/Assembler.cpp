#include "asm/Assembler.hpp"

#include "asm/MnemonicTable.hpp"

#include <algorithm>

namespace velora {

namespace {
// Comments start in this column, so that a listing reads as two columns.
constexpr std::size_t kCommentColumn = 25;
}  // namespace

std::string Assembler::toString(bool withComment) const
{
    if (command == eLABEL) {
        return label + ":";
    }
    std::string text = "\t" + lookupMnemonic(command);
    bool hasOperand = false;
    auto appendOperand = [&](const std::string& operand) {
        text += ' ';
        text += operand;
        text += ',';
        hasOperand = true;
    };
    for (const AsmValue& value : leadingValues) {
        appendOperand(value.toString());
    }
    for (const AsmRegister& reg : {reg2, reg3, reg1}) {
        if (reg.isValid()) {
            appendOperand("R" + std::to_string(reg.number()));
        }
    }
    for (const AsmValue& value : values) {
        appendOperand(value.toString());
    }
    if (!label.empty()) {
        text += ' ';
        text += label;
    } else if (hasOperand) {
        text.pop_back();
    }

    if (withComment && (command == eCOMMENT || !comment.empty())) {
        if (text.size() < kCommentColumn) {
            text.resize(kCommentColumn, ' ');
        }
        text += "// ";
        text += comment;
    }
    return text;
}

std::optional<int> Assembler::highestRegister() const
{
    std::optional<int> highest;
    for (const AsmRegister& reg : {reg1, reg2, reg3}) {
        if (reg.isValid() && (!highest || reg.number() > *highest)) {
            highest = reg.number();
        }
    }
    return highest;
}

}  // namespace velora
