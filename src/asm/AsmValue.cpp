#include "asm/AsmValue.hpp"

#include <charconv>

namespace velora {

int32_t AsmValue::asInt() const
{
    switch (kind()) {
    case eUNSIGNED:
        return static_cast<int32_t>(std::get<uint32_t>(value_));
    case eSIGNED:
        return std::get<int32_t>(value_);
    case eTEXT:
        break;
    }
    return -1;
}

const std::string& AsmValue::text() const
{
    static const std::string empty;
    const auto* s = std::get_if<std::string>(&value_);
    return s ? *s : empty;
}

void AsmValue::appendTo(std::string& out) const
{
    char digits[16];
    std::to_chars_result written{};
    switch (kind()) {
    case eUNSIGNED:
        written = std::to_chars(digits, digits + sizeof digits, std::get<uint32_t>(value_));
        break;
    case eSIGNED:
        written = std::to_chars(digits, digits + sizeof digits, std::get<int32_t>(value_));
        break;
    case eTEXT:
        out += std::get<std::string>(value_);
        return;
    }
    out.append(digits, written.ptr);
}

std::string AsmValue::toString() const
{
    switch (kind()) {
    case eUNSIGNED:
        return std::to_string(std::get<uint32_t>(value_));
    case eSIGNED:
        return std::to_string(std::get<int32_t>(value_));
    case eTEXT:
        break;
    }
    return std::get<std::string>(value_);
}

}  // namespace velora
