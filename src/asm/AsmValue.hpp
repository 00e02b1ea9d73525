#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora {

// An operand value: an unsigned number, a signed number, or a text (a label
// name or the text of msg/err). The alternative is significant: builders pick
// it on purpose, and equality compares it first. Texts are rare, so they sit
// behind a pointer, and the whole value is one 64-bit word: a number in the
// high half, or the pointer, with the alternative in the low three bits
// (free in any pointer from new). A record keeps its usual single operand
// inside itself, and every record is smaller for it: there are tens of
// thousands, moved several times each.
class AsmValue {
public:
    enum Kind : std::size_t { eUNSIGNED = 0, eSIGNED = 1, eTEXT = 2 };

    AsmValue(uint32_t value) : bits_(uint64_t{value} << 32 | eUNSIGNED) {}
    AsmValue(int32_t value) : bits_(uint64_t{static_cast<uint32_t>(value)} << 32 | eSIGNED) {}
    AsmValue(std::string value);
    AsmValue(const char* value) : AsmValue(std::string(value)) {}
    AsmValue(const AsmValue& other);
    // Moves and releases run for every record a compile makes, several times
    // each, and nearly always on numbers: those take the inline path and only
    // the texts and lists behind a pointer go out of line.
    AsmValue(AsmValue&& other) noexcept : bits_(other.bits_) { other.leaveMovedFrom(); }
    AsmValue& operator=(const AsmValue& other);
    AsmValue& operator=(AsmValue&& other) noexcept
    {
        if (this != &other) {
            release();
            bits_ = other.bits_;
            other.leaveMovedFrom();
        }
        return *this;
    }
    ~AsmValue() { release(); }

    Kind kind() const { return static_cast<Kind>(tag()); }
    bool isText() const { return kind() == eTEXT; }

    // Numbers as int32 (unsigned values reinterpreted); a text gives -1.
    int32_t asInt() const { return isText() ? -1 : static_cast<int32_t>(number()); }
    // Only meaningful for texts; empty for numbers.
    const std::string& text() const;
    // "%u" for unsigned, signed decimal for signed, the text itself.
    std::string toString() const;
    // The same text, appended to out.
    void appendTo(std::string& out) const;

    friend bool operator==(const AsmValue& a, const AsmValue& b)
    {
        // Equal numbers are equal words; texts may be held in two places.
        return a.bits_ == b.bits_ || (a.isText() && b.isText() && a.text() == b.text());
    }

private:
    // AsmValues keeps a single value in one AsmValue and, for more, puts the
    // same slot into one of two states no operand has: holding nothing, or
    // holding the list of all values.
    friend class AsmValues;
    static constexpr uint64_t eNOTHING = 3;
    static constexpr uint64_t eLIST = 4;
    static constexpr uint64_t kTagBits = 7;
    struct Nothing {};
    explicit AsmValue(Nothing) : bits_(eNOTHING) {}
    explicit AsmValue(std::vector<AsmValue>* list) : bits_(reinterpret_cast<uintptr_t>(list) | eLIST) {}

    uint64_t tag() const { return bits_ & kTagBits; }
    uint32_t number() const { return static_cast<uint32_t>(bits_ >> 32); }
    // The held pointer of a text or list; null for an empty text.
    void* pointer() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(bits_ & ~kTagBits)); }
    bool isNothing() const { return bits_ == eNOTHING; }
    std::vector<AsmValue>* list() const
    {
        return tag() == eLIST ? static_cast<std::vector<AsmValue>*>(pointer()) : nullptr;
    }
    void holdNothing() noexcept
    {
        release();
        bits_ = eNOTHING;
    }

    // Numbers and nothing hold no heap block.
    bool ownsHeap() const { return (tag() == eTEXT || tag() == eLIST) && pointer() != nullptr; }
    void release() noexcept
    {
        if (ownsHeap()) {
            releaseHeap();
        }
    }
    void releaseHeap() noexcept;
    void leaveMovedFrom() noexcept
    {
        // A text becomes the empty text; a list of values becomes no values.
        if (tag() == eTEXT) {
            bits_ = eTEXT;
        } else if (tag() == eLIST) {
            bits_ = eNOTHING;
        }
    }

    uint64_t bits_;
};
static_assert(sizeof(AsmValue) == 8);

}  // namespace velora
