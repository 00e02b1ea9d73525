#pragma once

#include "asm/SparseText.hpp"

#include <cstdint>
#include <string>

namespace velora {

// An operand value: an unsigned number, a signed number, or a text (a label
// name or the text of msg/err). The alternative is significant: builders pick
// it on purpose, and equality compares it first. Texts are rare, so they sit
// behind a pointer and a number costs no more than it must.
class AsmValue {
public:
    enum Kind : std::size_t { eUNSIGNED = 0, eSIGNED = 1, eTEXT = 2 };

    AsmValue(uint32_t value) : number_(value), kind_(eUNSIGNED) {}
    AsmValue(int32_t value) : number_(static_cast<uint32_t>(value)), kind_(eSIGNED) {}
    AsmValue(std::string value) : kind_(eTEXT) { text_ = std::move(value); }
    AsmValue(const char* value) : AsmValue(std::string(value)) {}

    Kind kind() const { return static_cast<Kind>(kind_); }
    bool isText() const { return kind() == eTEXT; }

    // Numbers as int32 (unsigned values reinterpreted); a text gives -1.
    int32_t asInt() const;
    // Only meaningful for texts; empty for numbers.
    const std::string& text() const;
    // "%u" for unsigned, signed decimal for signed, the text itself.
    std::string toString() const;
    // The same text, appended to out.
    void appendTo(std::string& out) const;

    friend bool operator==(const AsmValue& a, const AsmValue& b)
    {
        return a.kind_ == b.kind_ && a.number_ == b.number_ && a.text_.str() == b.text_.str();
    }

private:
    SparseText text_;      // empty unless a text
    uint32_t number_ = 0;  // the bits of either number; 0 for a text
    uint8_t kind_;
};

}  // namespace velora
