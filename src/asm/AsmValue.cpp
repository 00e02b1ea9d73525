#include "asm/AsmValue.hpp"

#include <charconv>
#include <utility>

namespace velora {

AsmValue::AsmValue(std::string value) : kind_(eTEXT)
{
    if (!value.empty()) {
        heap_.text = new std::string(std::move(value));
    }
}

AsmValue::AsmValue(const AsmValue& other) : number_(other.number_), kind_(other.kind_)
{
    copyHeap(other);
}

AsmValue& AsmValue::operator=(const AsmValue& other)
{
    if (this != &other) {
        AsmValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void AsmValue::releaseHeap() noexcept
{
    if (kind_ == eTEXT) {
        delete heap_.text;
    } else if (kind_ == eLIST) {
        delete heap_.list;
    }
    heap_.text = nullptr;
}

void AsmValue::copyHeap(const AsmValue& other)
{
    heap_.text = nullptr;
    if (kind_ == eTEXT && other.heap_.text != nullptr) {
        heap_.text = new std::string(*other.heap_.text);
    } else if (kind_ == eLIST && other.heap_.list != nullptr) {
        heap_.list = new std::vector<AsmValue>(*other.heap_.list);
    }
}

int32_t AsmValue::asInt() const
{
    return kind() == eTEXT ? -1 : static_cast<int32_t>(number_);
}

const std::string& AsmValue::text() const
{
    static const std::string empty;
    return kind_ == eTEXT && heap_.text != nullptr ? *heap_.text : empty;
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
        out += text();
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
    return text();
}

}  // namespace velora
