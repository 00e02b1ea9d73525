#include "asm/Assembler.hpp"

#include "asm/MnemonicTable.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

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
// Room for any 32-bit number with its sign, and a separator.
constexpr std::size_t kNumberRoom = 12;

// Writes characters where it is told, unchecked: the caller has made room
// for textBound() characters, so that a listing of thousands of records
// checks for room once per record rather than once per character.
class TextWriter {
public:
    explicit TextWriter(char* at) : at_(at) {}

    void put(char c) { *at_++ = c; }
    void put(std::string_view text)
    {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    template <typename Number>
    void putNumber(Number number)
    {
        at_ = std::to_chars(at_, at_ + kNumberRoom, number).ptr;
    }
    void putValue(const AsmValue& value)
    {
        switch (value.kind()) {
        case AsmValue::eUNSIGNED:
            putNumber(static_cast<uint32_t>(value.asInt()));
            break;
        case AsmValue::eSIGNED:
            putNumber(value.asInt());
            break;
        case AsmValue::eTEXT:
            put(value.text());
            break;
        }
    }
    // Takes back the last character written.
    void dropLast() { --at_; }
    char* at() const { return at_; }

private:
    char* at_;
};

template <typename Values>
std::size_t valuesBound(const Values& values)
{
    std::size_t bound = 0;
    for (const AsmValue& value : values) {
        // " " and "," around each value.
        bound += 2 + (value.isText() ? value.text().size() : kNumberRoom);
    }
    return bound;
}
}  // namespace

std::size_t Assembler::textBound(bool withComment) const
{
    std::size_t bound = label.str().size() + 2;
    if (command == eLABEL) {
        return bound;
    }
    // Tab, mnemonic, three registers of " R<number>,", then the values.
    bound += 1 + lookupMnemonic(command).size() + 3 * (3 + kNumberRoom);
    bound += valuesBound(leadingValues) + valuesBound(values);
    if (withComment) {
        bound += kCommentColumn + 3 + comment.str().size();
    }
    return bound;
}

char* Assembler::writeText(char* out, bool withComment) const
{
    char* const start = out;
    TextWriter line(out);
    if (command == eLABEL) {
        line.put(label.str());
        line.put(':');
        return line.at();
    }
    line.put('\t');
    line.put(lookupMnemonic(command));
    bool hasOperand = false;
    auto operandFollows = [&]() {
        line.put(' ');
        hasOperand = true;
    };
    for (const AsmValue& value : leadingValues) {
        operandFollows();
        line.putValue(value);
        line.put(',');
    }
    for (const AsmRegister* reg : {&reg2, &reg3, &reg1}) {
        if (reg->isValid()) {
            operandFollows();
            line.put('R');
            line.putNumber(reg->number());
            line.put(',');
        }
    }
    for (const AsmValue& value : values) {
        operandFollows();
        line.putValue(value);
        line.put(',');
    }
    if (!label.empty()) {
        line.put(' ');
        line.put(label.str());
    } else if (hasOperand) {
        line.dropLast();
    }

    if (withComment && (command == eCOMMENT || !comment.empty())) {
        for (auto column = static_cast<std::size_t>(line.at() - start); column < kCommentColumn; ++column) {
            line.put(' ');
        }
        line.put("// ");
        line.put(comment.str());
    }
    return line.at();
}

void Assembler::appendText(std::string& out, bool withComment) const
{
    const std::size_t start = out.size();
    out.resize(start + textBound(withComment));
    out.resize(static_cast<std::size_t>(writeText(out.data() + start, withComment) - out.data()));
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
