#include "asm/AsmValue.hpp"

#include <charconv>

namespace velora {

int32_t AsmValue::asInt() const
{
    return kind() == eTEXT ? -1 : static_cast<int32_t>(number_);
}

const std::string& AsmValue::text() const
{
    return text_.str();
}

void AsmValue::appendTo(std::string& out) const
{
    char digits[16];
    std::to_chars_result written{};
    switch (kind()) {
    case eUNSIGNED:
        written = std::to_chars(digits, digits + sizeof digits, number_);
        break;
    case eSIGNED:
        written = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(number_));
        break;
    case eTEXT:
        out += text_.str();
        return;
    }
    out.append(digits, written.ptr);
}

std::string AsmValue::toString() const
{
    switch (kind()) {
    case eUNSIGNED:
        return std::to_string(number_);
    case eSIGNED:
        return std::to_string(static_cast<int32_t>(number_));
    case eTEXT:
        break;
    }
    return text_.str();
}

}  // namespace velora
