#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora {

// An operand value: an unsigned number, a signed number, or a text (a label
// name or the text of msg/err). The alternative is significant: builders pick
// it on purpose, and equality compares it first. Texts are rare, so they sit
// behind a pointer and a number costs no more than it must: 16 bytes, which
// lets a record keep its usual single operand inside itself.
class AsmValue {
public:
    enum Kind : std::size_t { eUNSIGNED = 0, eSIGNED = 1, eTEXT = 2 };

    AsmValue(uint32_t value) : number_(value), kind_(eUNSIGNED) {}
    AsmValue(int32_t value) : number_(static_cast<uint32_t>(value)), kind_(eSIGNED) {}
    AsmValue(std::string value);
    AsmValue(const char* value) : AsmValue(std::string(value)) {}
    AsmValue(const AsmValue& other);
    // Moves and releases run for every record a compile makes, several times
    // each, and nearly always on numbers: those take the inline path and only
    // the texts and lists behind a pointer go out of line.
    AsmValue(AsmValue&& other) noexcept : heap_(other.heap_), number_(other.number_), kind_(other.kind_)
    {
        other.leaveMovedFrom();
    }
    AsmValue& operator=(const AsmValue& other);
    AsmValue& operator=(AsmValue&& other) noexcept
    {
        if (this != &other) {
            release();
            heap_ = other.heap_;
            number_ = other.number_;
            kind_ = other.kind_;
            other.leaveMovedFrom();
        }
        return *this;
    }
    ~AsmValue() { release(); }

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
        return a.kind_ == b.kind_ && a.number_ == b.number_ && a.text() == b.text();
    }

private:
    // AsmValues keeps a single value in one AsmValue and, for more, puts the
    // same slot into one of two states no operand has: holding nothing, or
    // holding the list of all values.
    friend class AsmValues;
    static constexpr uint8_t eNOTHING = 3;
    static constexpr uint8_t eLIST = 4;
    struct Nothing {};
    explicit AsmValue(Nothing) : kind_(eNOTHING) {}
    explicit AsmValue(std::vector<AsmValue>* list) : kind_(eLIST) { heap_.list = list; }
    std::vector<AsmValue>* list() const { return kind_ == eLIST ? heap_.list : nullptr; }
    void holdNothing() noexcept
    {
        release();
        number_ = 0;
        kind_ = eNOTHING;
    }

    // Numbers and nothing hold no heap block (heap_ stays null for them).
    void release() noexcept
    {
        if (kind_ == eTEXT || kind_ == eLIST) {
            releaseHeap();
        }
    }
    void releaseHeap() noexcept;
    void leaveMovedFrom() noexcept
    {
        // A text becomes the empty text; a list of values becomes no values.
        heap_.text = nullptr;
        if (kind_ == eLIST) {
            kind_ = eNOTHING;
        }
    }
    void copyHeap(const AsmValue& other);

    // Owned; which member is set follows kind_. Null for a moved-from text.
    union Heap {
        std::string* text;
        std::vector<AsmValue>* list;
    } heap_{nullptr};
    uint32_t number_ = 0;  // the bits of either number; 0 for a text
    uint8_t kind_;
};

}  // namespace velora
