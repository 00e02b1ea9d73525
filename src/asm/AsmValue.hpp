#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace velora {

// An operand value: an unsigned number, a signed number, or a text (a label
// name or the text of msg/err). The alternative is significant: builders pick
// it on purpose, and equality compares it first.
class AsmValue {
public:
    enum Kind : std::size_t { eUNSIGNED = 0, eSIGNED = 1, eTEXT = 2 };

    AsmValue(uint32_t value) : value_(value) {}
    AsmValue(int32_t value) : value_(value) {}
    AsmValue(std::string value) : value_(std::move(value)) {}
    AsmValue(const char* value) : value_(std::string(value)) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isText() const { return kind() == eTEXT; }

    // Numbers as int32 (unsigned values reinterpreted); a text gives -1.
    int32_t asInt() const;
    // Only meaningful for texts; empty for numbers.
    const std::string& text() const;
    // "%u" for unsigned, signed decimal for signed, the text itself.
    std::string toString() const;
    // The same text, appended to out.
    void appendTo(std::string& out) const;

    friend bool operator==(const AsmValue& a, const AsmValue& b) { return a.value_ == b.value_; }

private:
    std::variant<uint32_t, int32_t, std::string> value_;
};

}  // namespace velora
