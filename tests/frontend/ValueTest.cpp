#include "frontend/Value.hpp"
#include "frontend/ValueException.hpp"

#include <boost/exception/get_error_info.hpp>
#include <boost/exception/exception.hpp>
#include <boost/numeric/conversion/converter_policies.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <typeinfo>

namespace velora {
namespace {

TEST(ValueConversions, ByTag)
{
    // One row per tag and value, holding the expected result of each of the four conversions.
    struct Case {
        Value value;
        bool asBool;
        double asDouble;
        int32_t asInt;
        const char* asString;
    };
    const Case cases[] = {
        {Value(int32_t{-7}), true, -7.0, -7, "-7"},
        {Value(int32_t{0}), false, 0.0, 0, "0"},
        {Value(true), true, 1.0, 1, "1"},
        {Value(false), false, 0.0, 0, "0"},
        {Value(2.0), true, 2.0, 2, "2.000000"},
        {Value(1.5), true, 1.5, 1, "1.500000"},
        {Value(-1.5), true, -1.5, -1, "-1.500000"},
        {Value(1e-17), false, 1e-17, 0, "0.000000"},
        {Value(" 42abc"), false, 42.0, 42, " 42abc"},
        {Value("-3.5e2x"), false, -350.0, -3, "-3.5e2x"},
    };
    for (const auto& c : cases) {
        // Labels each failure with the row's expected text, so the row can be found.
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.toBool(), c.asBool);
        EXPECT_EQ(c.value.toInt(), c.asInt);
        EXPECT_EQ(c.value.toString(), c.asString);
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.asDouble);
    }
}

TEST(ValueConversions, StringToBoolIsExactlyTrue)
{
    // Only the exact lowercase text true is true: other case, digits and leading spaces all give
    // false.
    EXPECT_FALSE(Value("TRUE").toBool());
    EXPECT_FALSE(Value("1").toBool());
    EXPECT_FALSE(Value(" true").toBool());
    EXPECT_TRUE(Value("true").toBool());
}

TEST(ValueConversions, NanIsFalseAndConvertsToIntMin)
{
    const Value nan(std::numeric_limits<double>::quiet_NaN());
    // NaN reads as false and converts to the smallest int32 instead of throwing.
    EXPECT_FALSE(nan.toBool());
    EXPECT_EQ(nan.toInt(), std::numeric_limits<int32_t>::min());
}

TEST(ValueConversions, DoubleToIntAtThe32BitEdges)
{
    // Within these edges the double is truncated toward zero and wrapped modulo 2^32. For example,
    // 3000000000 - 4294967296 = -1294967296, and 4294967295.5 truncates to 4294967295, which wraps
    // to -1.
    const struct {
        double input;
        int32_t expected;
    } cases[] = {
        {-2147483648.9, -2147483648},
        {2147483647.9, 2147483647},
        {2147483648.0, -2147483647 - 1},
        {3000000000.0, -1294967296},
        {4294967295.5, -1},
        {-0.9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Value(c.input).toInt(), c.expected);
    }
}

TEST(ValueConversions, DoubleToIntOverflowIsANumericCastError)
{
    // Anything below these edges, down to minus infinity, is a negative overflow; from 2^32
    // upward, including infinity, it is a positive overflow. The texts are those of boost's
    // numeric conversion errors, which derive from std::bad_cast.
    const double negative[] = {-2147483649.0, -1e300, -std::numeric_limits<double>::infinity()};
    for (double input : negative) {
        SCOPED_TRACE(input);
        try {
            Value(input).toInt();
            FAIL() << "no exception";
        } catch (const std::bad_cast& e) {
            EXPECT_STREQ(e.what(), "bad numeric conversion: negative overflow");
        }
    }
    const double positive[] = {4294967296.0, 1e300, std::numeric_limits<double>::infinity()};
    for (double input : positive) {
        SCOPED_TRACE(input);
        try {
            Value(input).toInt();
            FAIL() << "no exception";
        } catch (const std::bad_cast& e) {
            EXPECT_STREQ(e.what(), "bad numeric conversion: positive overflow");
        }
    }
}

// Checks the exact what() text of the expected exception type; returning normally fails, and other
// exception types propagate.
template <typename Exception>
void expectThrowsWithText(const std::function<void()>& call, const char* text)
{
    try {
        call();
        FAIL() << "expected " << text;
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), text);
    }
}

TEST(ValueConversions, StringParseErrorsUseTheStandardTexts)
{
    expectThrowsWithText<std::invalid_argument>([] { Value("abc").toInt(); }, "invalid stol argument");
    expectThrowsWithText<std::invalid_argument>([] { Value("").toInt(); }, "invalid stol argument");
    // Strings outside the int32 range raise the stol out-of-range text, even 3000000000, while
    // INT32_MIN itself parses. An empty string is an invalid argument.
    expectThrowsWithText<std::out_of_range>([] { Value("3000000000").toInt(); },
                                            "stol argument out of range");
    expectThrowsWithText<std::out_of_range>([] { Value("-2147483649").toInt(); },
                                            "stol argument out of range");
    expectThrowsWithText<std::out_of_range>([] { Value("99999999999999999999999").toInt(); },
                                            "stol argument out of range");
    EXPECT_EQ(Value("-2147483648").toInt(), std::numeric_limits<int32_t>::min());

    expectThrowsWithText<std::invalid_argument>([] { Value("x1").toDouble(); }, "invalid stod argument");
    expectThrowsWithText<std::out_of_range>([] { Value("1e999").toDouble(); }, "stod argument out of range");
}

TEST(ValueConversions, EmptyValueRefusesEveryConversionWithItsLocation)
{
    const Value empty;
    const struct {
        std::function<void()> call;
        const char* text;
        const char* function;
    } cases[] = {
        {[&] { empty.toBool(); }, "unknown value type detected in toBool conversion", "toBool"},
        {[&] { empty.toDouble(); }, "unknown value type detected in toDouble conversion", "toDouble"},
        {[&] { empty.toInt(); }, "unknown value type detected in toInt conversion", "toInt"},
        {[&] { empty.toString(); }, "unknown value type detected in toString conversion", "toString"},
        {[&] { (void)(empty == Value()); }, "unknown value type detected in comparison", "operator =="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.call();
            FAIL() << "no exception";
        } catch (const ValueException& e) {
            EXPECT_STREQ(e.what(), c.text);
            // ValueException is expected to also be a boost::exception, so the name of the
            // throwing function can be read back from its throw_function info.
            const auto* located = dynamic_cast<const boost::exception*>(&e);
            ASSERT_NE(located, nullptr);
            const char* const* function = boost::get_error_info<boost::throw_function>(*located);
            ASSERT_NE(function, nullptr);
            EXPECT_STREQ(*function, c.function);
        }
    }
}

TEST(ValueException, FallsBackToItsClassText)
{
    // An empty message falls back to the class text; any other message is returned as given.
    EXPECT_STREQ(ValueException("").what(), "Value Exception");
    EXPECT_STREQ(ValueException("x").what(), "x");
}

TEST(ValueEquality, RequiresEqualTags)
{
    // Equality compares tags first, so equal numbers under different tags, such as int 5 and
    // double 5.0, are unequal without any conversion.
    EXPECT_FALSE(Value(int32_t{5}) == Value(5.0));
    EXPECT_FALSE(Value(true) == Value(int32_t{1}));
    EXPECT_FALSE(Value("1") == Value(int32_t{1}));
    EXPECT_FALSE(Value() == Value(int32_t{0}));  // different tags: no conversion, no throw
}

TEST(ValueEquality, WithinATag)
{
    EXPECT_TRUE(Value(int32_t{5}) == Value(int32_t{5}));
    EXPECT_FALSE(Value(int32_t{5}) == Value(int32_t{6}));
    EXPECT_TRUE(Value(false) == Value(false));
    // Doubles compare with a tolerance: 0.1 + 0.2 equals 0.3, but two values 4·DBL_EPSILON apart
    // at 1.0 are already unequal, and NaN never equals itself.
    EXPECT_TRUE(Value(0.1 + 0.2) == Value(0.3));
    EXPECT_FALSE(Value(1.0) == Value(1.0 + 4 * DBL_EPSILON));
    const Value nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == nan);
    // A C string and a std::string with the same text make equal string values.
    EXPECT_TRUE(Value("abc") == Value(std::string("abc")));
    EXPECT_FALSE(Value("abc") == Value("abd"));
}

TEST(ValueCopy, CopiesTagAndPayload)
{
    Value a("text");
    Value b(int32_t{3});
    // Assigning across tags replaces both the tag and the payload.
    b = a;
    EXPECT_EQ(b.type(), ValueType::eSTRING);
    EXPECT_EQ(b.toString(), "text");
    EXPECT_TRUE(Value().isEmpty());
}

// A string value owns its text: copies are independent, a moved-from value
// is still a string (with no text), and assignments between tags neither
// leak nor free twice (under valgrind or the sanitizer build).
TEST(ValueCopy, StringTextIsOwnedThroughCopiesMovesAndAssignments)
{
    Value original("text");
    Value copy(original);
    Value moved(std::move(original));
    EXPECT_EQ(original.type(), ValueType::eSTRING);
    EXPECT_EQ(original.toString(), "");
    EXPECT_EQ(copy.toString(), "text");
    EXPECT_EQ(moved.toString(), "text");

    Value target(2.5);
    target = moved;
    EXPECT_EQ(target.toString(), "text");
    target = Value(int32_t{7});
    EXPECT_EQ(target.type(), ValueType::eINT);
    EXPECT_EQ(target.toInt(), 7);
    target = std::move(copy);
    EXPECT_EQ(target.toString(), "text");
    Value& self = target;
    // Self-assignment through a reference keeps the text intact.
    target = self;
    EXPECT_EQ(target.toString(), "text");
    // Copying a moved-from string yields another empty string.
    EXPECT_EQ(Value(original).toString(), "");
}

}  // namespace
}  // namespace velora
