/*
 * Implements Value's conversions and equality by switching on the tag. Numbers convert directly,
 * strings are parsed or compared as text, and any other tag, such as eEMPTY, throws ValueException
 * through throwUnknownType. The parsing helpers raise the standard library's stod/stol exception
 * types using C library calls. A double goes to an int through truncateToInt32's wrapping rules.
 */
#include "frontend/Value.hpp"

#include "frontend/ValueException.hpp"
#include "support/NeverDestroyed.hpp"

#include <boost/numeric/conversion/converter_policies.hpp>
#include <boost/throw_exception.hpp>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

namespace velora {

namespace {

// Callers pass their own function name and line, so the reported source location points at the
// failing conversion rather than at this helper.
[[noreturn]] void throwUnknownType(const char* function, const char* what, int line)
{
    boost::throw_exception(
        ValueException(std::string("unknown value type detected in ") + what),
        boost::source_location(__FILE__, static_cast<boost::uint_least32_t>(line), function));
}

// The standard string-to-double conversion, with its standard error texts.
double parseDouble(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno only on a range error, so a stale ERANGE left from earlier would make a
    // valid text throw.
    errno = 0;
    const double result = std::strtod(begin, &end);
    // No characters were consumed, as with "abc" or an empty text. Trailing text is accepted:
    // "3.5x" gives 3.5.
    if (end == begin) {
        throw std::invalid_argument("invalid stod argument");
    }
    if (errno == ERANGE) {
        throw std::out_of_range("stod argument out of range");
    }
    return result;
}

// The standard string-to-long conversion in base 10 for a 32-bit long.
int32_t parseInt32(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Parsing into 64 bits means that 3000000000 parses cleanly and then fails the 32-bit range
    // check below.
    const long long result = std::strtoll(begin, &end, 10);
    if (end == begin) {
        throw std::invalid_argument("invalid stol argument");
    }
    if (errno == ERANGE || result < std::numeric_limits<int32_t>::min() ||
        result > std::numeric_limits<int32_t>::max()) {
        throw std::out_of_range("stol argument out of range");
    }
    return static_cast<int32_t>(result);
}

// The C library writes the digits of a large value through a buffer it asks
// the heap for; it fails only when it gets none.
std::string formatFixed(double value)
{
    // A call with a null buffer only measures the length. "%f" of 1e300 needs over 300 digits.
    const int length = std::snprintf(nullptr, 0, "%f", value);
    if (length < 0) {
        throw std::bad_alloc();
    }
    std::string text(static_cast<size_t>(length), '\0');
    // The extra byte takes the terminating nul, which lands on the string's own terminator.
    if (std::snprintf(text.data(), text.size() + 1, "%f", value) != length) {
        throw std::bad_alloc();
    }
    return text;
}

}  // namespace

const std::string& Value::text() const
{
    // A moved-from string value has a null text_ and reads as this shared empty string.
    static const NeverDestroyed<std::string> kNoText;
    return number_.text_ != nullptr ? *number_.text_ : *kNoText;
}

int32_t Value::truncateToInt32(double value)
{
    // NaN gives INT32_MIN instead of throwing.
    if (std::isnan(value)) {
        return std::numeric_limits<int32_t>::min();
    }
    // -2147483648.9 truncates to INT32_MIN and is allowed. -2147483649.0 and anything below it
    // throw.
    if (value <= -2147483649.0) {
        throw boost::numeric::negative_overflow();
    }
    if (value < 2147483648.0) {
        return static_cast<int32_t>(std::trunc(value));
    }
    if (value >= 4294967296.0) {
        throw boost::numeric::positive_overflow();
    }
    // Beyond INT32_MAX but within uint32: keep the 32-bit pattern.
    return static_cast<int32_t>(static_cast<int64_t>(std::trunc(value)) - 4294967296LL);
}

bool Value::toBool() const
{
    switch (type_) {
    case ValueType::eINT: return number_.int_ != 0;
    case ValueType::eBOOL: return number_.bool_;
    // A double is true only if its magnitude is at least DBL_EPSILON, so 1e-20 counts as false.
    case ValueType::eDOUBLE: return std::fabs(number_.double_) >= DBL_EPSILON;
    // Only the exact text "true" is true; "1" and "TRUE" are both false.
    case ValueType::eSTRING: return text() == "true";
    default: throwUnknownType("toBool", "toBool conversion", __LINE__);
    }
}

double Value::otherToDouble() const
{
    switch (type_) {
    case ValueType::eINT: return number_.int_;
    case ValueType::eBOOL: return number_.bool_ ? 1.0 : 0.0;
    case ValueType::eDOUBLE: return number_.double_;
    case ValueType::eSTRING: return parseDouble(text());
    default: throwUnknownType("toDouble", "toDouble conversion", __LINE__);
    }
}

int32_t Value::toInt() const
{
    switch (type_) {
    case ValueType::eINT: return number_.int_;
    case ValueType::eBOOL: return number_.bool_ ? 1 : 0;
    case ValueType::eDOUBLE: return truncateToInt32(number_.double_);
    case ValueType::eSTRING: return parseInt32(text());
    default: throwUnknownType("toInt", "toInt conversion", __LINE__);
    }
}

std::string Value::toString() const
{
    switch (type_) {
    case ValueType::eINT: return std::to_string(number_.int_);
    case ValueType::eBOOL: return number_.bool_ ? "1" : "0";
    // "%f" always writes six decimals: 2.5 becomes "2.500000".
    case ValueType::eDOUBLE: return formatFixed(number_.double_);
    case ValueType::eSTRING: return text();
    default: throwUnknownType("toString", "toString conversion", __LINE__);
    }
}

bool Value::operator==(const Value& other) const
{
    // Different tags are never equal, so the int 1 and the double 1.0 compare unequal.
    if (type_ != other.type_) {
        return false;
    }
    switch (type_) {
    case ValueType::eINT: return number_.int_ == other.toInt();
    case ValueType::eBOOL: return number_.bool_ == other.toBool();
    case ValueType::eDOUBLE:
        // Doubles are equal within an absolute DBL_EPSILON: 0.1+0.2 and 0.3 differ by about
        // 5.6e-17 and compare equal.
        return std::fabs(number_.double_ - other.toDouble()) < DBL_EPSILON;
    case ValueType::eSTRING: return text() == other.text();
    default: throwUnknownType("operator ==", "comparison", __LINE__);
    }
}

}  // namespace velora
