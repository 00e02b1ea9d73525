#include "asm/AsmValue.hpp"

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
