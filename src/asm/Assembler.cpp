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
// A line is put together in a buffer on the stack and handed to the output
// in one append: a listing has a line per record, and growing the string a
// character at a time cost more than everything else of a line.
class LineBuffer {
public:
    explicit LineBuffer(std::string& out) : out_(out) {}
    ~LineBuffer() { flush(); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    void put(char c)
    {
        if (used_ == sizeof buffer_) {
            flush();
        }
        buffer_[used_++] = c;
    }
    void put(std::string_view text)
    {
        if (text.size() > sizeof buffer_ - used_) {
            flush();
            if (text.size() > sizeof buffer_) {
                out_ += text;
                return;
            }
        }
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    template <typename Number>
    void putNumber(Number number)
    {
        // Room for any 32-bit number with its sign.
        if (sizeof buffer_ - used_ < 12) {
            flush();
        }
        char* at = buffer_ + used_;
        used_ += static_cast<std::size_t>(std::to_chars(at, at + 12, number).ptr - at);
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
    void dropLast()
    {
        if (used_ > 0) {
            --used_;
        } else {
            out_.pop_back();
        }
    }
    // Characters written since the output had `start` characters.
    std::size_t writtenSince(std::size_t start) const { return out_.size() + used_ - start; }

private:
    void flush()
    {
        out_.append(buffer_, used_);
        used_ = 0;
    }

    std::string& out_;
    std::size_t used_ = 0;
    char buffer_[160];
};
}  // namespace

void Assembler::appendText(std::string& out, bool withComment) const
{
    const std::size_t start = out.size();
    LineBuffer line(out);
    if (command == eLABEL) {
        line.put(label.str());
        line.put(':');
        return;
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
    for (const AsmRegister& reg : {reg2, reg3, reg1}) {
        if (reg.isValid()) {
            operandFollows();
            line.put('R');
            line.putNumber(reg.number());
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
        for (std::size_t column = line.writtenSince(start); column < kCommentColumn; ++column) {
            line.put(' ');
        }
        line.put("// ");
        line.put(comment.str());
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
