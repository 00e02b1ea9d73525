/*
 * Turns one Assembler record into listing text and answers two questions about its registers.
 * writeText lays out a label line, or a tab, the mnemonic and comma-separated operands, then pads
 * to a comment column. toString and appendText wrap it and look up the mnemonic on every call.
 */
#include "asm/Assembler.hpp"

#include "asm/AsmCommandWords.hpp"
#include "asm/MnemonicTable.hpp"
#include "support/TextCursor.hpp"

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

namespace {
void putValue(TextCursor& line, const AsmValue& value)
{
    switch (value.kind()) {
    case AsmValue::eUNSIGNED:
        // asInt reinterprets the bits, and casting back restores the unsigned number, so
        // 4294967295 prints as itself rather than as -1.
        line.putNumber(static_cast<uint32_t>(value.asInt()));
        break;
    case AsmValue::eSIGNED:
        line.putNumber(value.asInt());
        break;
    case AsmValue::eTEXT:
        line.put(value.text());
        break;
    }
}
}  // namespace

void Assembler::appendText(std::string& out, bool withComment) const
{
    TextCursor line(out);
    writeText(line, withComment, lookupMnemonic(command));
}

void Assembler::writeText(TextCursor& line, bool withComment, std::string_view mnemonic) const
{
    const std::size_t start = line.position();
    // A label line is only "name:" and gets no comment, even with withComment.
    if (command == eLABEL) {
        line.put(label.str());
        line.put(':');
        return;
    }
    line.put('\t');
    line.put(mnemonic);
    bool hasOperand = false;
    // Each operand writes its own leading space and trailing comma, e.g. " R2," or " 5,".
    auto operandFollows = [&]() {
        line.put(' ');
        hasOperand = true;
    };
    for (const AsmValue& value : leadingValues) {
        operandFollows();
        putValue(line, value);
        line.put(',');
    }
    auto putRegister = [&](AsmRegister reg) {
        if (reg.isValid()) {
            line.put(" R");
            line.putNumber(reg.number());
            line.put(',');
            hasOperand = true;
        }
    };
    putRegister(reg2);
    putRegister(reg3);
    putRegister(reg1);
    for (const AsmValue& value : values) {
        operandFollows();
        putValue(line, value);
        line.put(',');
    }
    // The label comes last, after the trailing comma, as in "\tbrz R0, loop". Without a label the
    // last comma is dropped; without operands nothing was written, so nothing is dropped.
    if (!label.empty()) {
        line.put(' ');
        line.put(label.str());
    } else if (hasOperand) {
        line.dropLast();
    }

    // An eCOMMENT record prints "// " even when its comment text is empty.
    if (withComment && (command == eCOMMENT || !comment.empty())) {
        // The column is counted from where this record began, so lines appended to a longer
        // listing still align. With 10 characters written, 15 spaces reach column 25. A line
        // already past 25 gets the comment right after it. The tab counts as one character.
        const std::size_t column = line.position() - start;
        if (column < kCommentColumn) {
            line.fill(kCommentColumn - column, ' ');
        }
        line.put("// ");
        line.put(comment.str());
    }
}

std::optional<int> Assembler::highestRegister() const
{
    std::optional<int> highest;
    // Checks all three registers, since any of them may be the highest, and gives nullopt when
    // none is valid.
    for (const AsmRegister& reg : {reg1, reg2, reg3}) {
        if (reg.isValid() && (!highest || reg.number() > *highest)) {
            highest = reg.number();
        }
    }
    return highest;
}

bool Assembler::isUnconditionalJump() const
{
    // A brz whose tested register is R0 is always taken, so it counts as unconditional, like jmp.
    return command == words::kJmp || (command == words::kBrz && reg1 == kR0);
}

}  // namespace velora
