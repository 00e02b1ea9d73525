/*
 * Holds the parts of AsmValue that touch the heap: making and copying a text or list behind a
 * tagged pointer, freeing it, and writing a value as decimal or as text.
 */
#include "asm/AsmValue.hpp"

#include "support/NeverDestroyed.hpp"

#include <charconv>
#include <utility>

namespace velora {

namespace {
template <typename T>
uint64_t pointerBits(T* pointer)
{
    // What new returns leaves the low bits free for the alternative.
    static_assert(alignof(T) >= 8);
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
}
}  // namespace

AsmValue::AsmValue(std::string value) : bits_(eTEXT)
{
    // An empty text stores no pointer, only the eTEXT tag, so text() later gives the shared empty
    // string.
    if (!value.empty()) {
        bits_ = pointerBits(new std::string(std::move(value))) | eTEXT;
    }
}

AsmValue::AsmValue(const AsmValue& other) : bits_(other.bits_)
{
    if (!other.ownsHeap()) {
        return;
    }
    // The copy duplicates the string or list it points to, so each value owns its own block.
    // Numbers and nothing keep the copied word.
    if (other.tag() == eTEXT) {
        bits_ = pointerBits(new std::string(other.text())) | eTEXT;
    } else {
        bits_ = pointerBits(new std::vector<AsmValue>(*other.list())) | eLIST;
    }
}

AsmValue& AsmValue::operator=(const AsmValue& other)
{
    if (this != &other) {
        // Copying before the move-assign means an allocation that throws leaves *this unchanged.
        AsmValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void AsmValue::releaseHeap() noexcept
{
    if (tag() == eTEXT) {
        delete static_cast<std::string*>(pointer());
        // A freed text becomes the empty text and a freed list becomes nothing, the same states
        // leaveMovedFrom leaves.
        bits_ = eTEXT;
    } else {
        delete list();
        bits_ = eNOTHING;
    }
}

const std::string& AsmValue::text() const
{
    static const NeverDestroyed<std::string> empty;
    // Numbers and the empty text (null pointer) share one empty string, which is never destroyed,
    // so the reference stays valid.
    return tag() == eTEXT && pointer() != nullptr ? *static_cast<const std::string*>(pointer()) : *empty;
}

void AsmValue::appendTo(std::string& out) const
{
    // Sixteen characters hold any 32-bit decimal; the longest, "-2147483648", has 11.
    char digits[16];
    std::to_chars_result written{};
    switch (kind()) {
    case eUNSIGNED:
        written = std::to_chars(digits, digits + sizeof digits, number());
        break;
    case eSIGNED:
        written = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(number()));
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
        return std::to_string(number());
    case eSIGNED:
        return std::to_string(static_cast<int32_t>(number()));
    case eTEXT:
        break;
    }
    return text();
}

}  // namespace velora
