#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace velora {

// The tag of a Value. eEMPTY is what a default-made Value holds; every
// conversion of it fails.
enum class ValueType : int32_t {
    eEMPTY = 0,
    eINT = 1,
    eBOOL = 2,
    eDOUBLE = 3,
    eSTRING = 4,
};

// A compile-time value of the language: what constants, compile-time
// variables, literals and folded expressions hold during compilation.
//
// Integers are 32 bits wide on the instrument, so the integer payload and
// every conversion to it keep to int32_t.
class Value {
public:
    Value() = default;
    Value(int32_t value) : type_(ValueType::eINT), number_{.int_ = value} {}
    Value(bool value) : type_(ValueType::eBOOL), number_{.bool_ = value} {}
    Value(double value) : type_(ValueType::eDOUBLE), number_{.double_ = value} {}
    Value(std::string value) : type_(ValueType::eSTRING), number_{.text_ = new std::string(std::move(value))} {}
    // Numbers copy as plain data; only a string value copies its text.
    Value(const Value& other) : type_(other.type_), number_(other.number_)
    {
        if (type_ == ValueType::eSTRING) {
            number_.text_ = new std::string(other.text());
        }
    }
    // A moved-from string value stays a string, with empty text.
    Value(Value&& other) noexcept : type_(other.type_), number_(other.number_)
    {
        if (type_ == ValueType::eSTRING) {
            other.number_.text_ = nullptr;
        }
    }
    Value& operator=(const Value& other)
    {
        if (this != &other) {
            Value copy(other);
            swap(copy);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other) {
            Value taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    ~Value()
    {
        if (type_ == ValueType::eSTRING) {
            delete number_.text_;
        }
    }
    // Without this a string literal would silently become a bool.
    Value(const char* value) : Value(std::string(value)) {}

    ValueType type() const { return type_; }
    bool isEmpty() const { return type_ == ValueType::eEMPTY; }

    // An empty value throws ValueException. A string that holds no number
    // throws std::invalid_argument, one out of range std::out_of_range; a
    // double beyond the 32-bit range in toInt throws
    // boost::numeric::negative_overflow / positive_overflow.
    bool toBool() const;
    // Folding reads doubles at every node: that case is kept inline.
    double toDouble() const { return type_ == ValueType::eDOUBLE ? number_.double_ : otherToDouble(); }
    int32_t toInt() const;
    std::string toString() const;
    // The text of a string value, read in place (toString copies it); a
    // moved-from one holds none. Only for a string value.
    const std::string& text() const;

    // Values of different tags are never equal; there is no ordering.
    bool operator==(const Value& other) const;

    // Truncation toward zero into 32 bits, the way toInt treats a double:
    // values in [2^31, 2^32) wrap to negative, NaN gives INT32_MIN, anything
    // else outside the range throws (see toInt).
    static int32_t truncateToInt32(double value);

private:
    double otherToDouble() const;

    void swap(Value& other) noexcept
    {
        std::swap(type_, other.type_);
        std::swap(number_, other.number_);
    }
    // Values are copied at every evaluated node and kept in every declared
    // name's record: the payload is one word, a string's text on the heap, so
    // a value takes 16 bytes and a number copies as a few moves.
    ValueType type_ = ValueType::eEMPTY;
    // A union copies whole, whichever member the tag names; text_ is owned
    // (or null) under eSTRING.
    union Number {
        int32_t int_;
        bool bool_;
        double double_;
        std::string* text_;
    };
    Number number_{.int_ = 0};
};

}  // namespace velora
