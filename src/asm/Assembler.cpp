#include "asm/Assembler.hpp"

#include "asm/MnemonicTable.hpp"

#include <algorithm>
#include <charconv>

namespace velora {

namespace {
// Comments start in this column, so that a listing reads as two columns.
constexpr std::size_t kCommentColumn = 25;
}  // namespace

std::string Assembler::toString(bool withComment) const
{
    std::string text;
    appendText(text, withComment);
    return text;
}

void Assembler::appendText(std::string& out, bool withComment) const
{
    const std::size_t start = out.size();
    if (command == eLABEL) {
        out += label;
        out += ':';
        return;
    }
    out += '\t';
    out += lookupMnemonic(command);
    bool hasOperand = false;
    auto operandFollows = [&]() {
        out += ' ';
        hasOperand = true;
    };
    for (const AsmValue& value : leadingValues) {
        operandFollows();
        value.appendTo(out);
        out += ',';
    }
    for (const AsmRegister& reg : {reg2, reg3, reg1}) {
        if (reg.isValid()) {
            operandFollows();
            out += 'R';
            char digits[16];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, reg.number()).ptr);
            out += ',';
        }
    }
    for (const AsmValue& value : values) {
        operandFollows();
        value.appendTo(out);
        out += ',';
    }
    if (!label.empty()) {
        out += ' ';
        out += label;
    } else if (hasOperand) {
        out.pop_back();
    }

    if (withComment && (command == eCOMMENT || !comment.empty())) {
        if (out.size() - start < kCommentColumn) {
            out.resize(start + kCommentColumn, ' ');
        }
        out += "// ";
        out += comment;
    }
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
