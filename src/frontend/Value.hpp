#pragma once

#include <cstdint>
#include <string>
#include <variant>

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
    Value(int32_t value) : type_(ValueType::eINT), payload_(value) {}
    Value(bool value) : type_(ValueType::eBOOL), payload_(value) {}
    Value(double value) : type_(ValueType::eDOUBLE), payload_(value) {}
    Value(std::string value) : type_(ValueType::eSTRING), payload_(std::move(value)) {}
    // Without this a string literal would silently become a bool.
    Value(const char* value) : Value(std::string(value)) {}

    ValueType type() const { return type_; }
    bool isEmpty() const { return type_ == ValueType::eEMPTY; }

    // An empty value throws ValueException. A string that holds no number
    // throws std::invalid_argument, one out of range std::out_of_range; a
    // double beyond the 32-bit range in toInt throws
    // boost::numeric::negative_overflow / positive_overflow.
    bool toBool() const;
    double toDouble() const;
    int32_t toInt() const;
    std::string toString() const;

    // Values of different tags are never equal; there is no ordering.
    bool operator==(const Value& other) const;

    // Truncation toward zero into 32 bits, the way toInt treats a double:
    // values in [2^31, 2^32) wrap to negative, NaN gives INT32_MIN, anything
    // else outside the range throws (see toInt).
    static int32_t truncateToInt32(double value);

private:
    ValueType type_ = ValueType::eEMPTY;
    std::variant<int32_t, bool, double, std::string> payload_{int32_t{0}};
};

}  // namespace velora
