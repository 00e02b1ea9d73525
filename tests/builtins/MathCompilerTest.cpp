/*
 * Runs MathCompiler::call over tables of values and refusals and checks isFunction by name and
 * argument count. Results are compared within double tolerance and by sign bit, so signed zeros
 * count. A refusal has to throw MathCompilerException with exactly the expected message, whether
 * it comes from the domain, from a NaN, from an empty list or from the argument count.
 */
#include "builtins/MathCompiler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace velora;

namespace {

struct ValueCase {
    std::string name;
    std::vector<double> arguments;
    double value;
};

// Names a case by function name and argument count in gtest output.
std::ostream& operator<<(std::ostream& out, const ValueCase& c)
{
    return out << c.name << "/" << c.arguments.size();
}

class MathValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(MathValues, AreTheLibraryValues)
{
    const ValueCase& c = GetParam();
    const double value = MathCompiler().call(c.name, c.arguments);
    // EXPECT_DOUBLE_EQ treats 0.0 and -0.0 as equal, so the sign-bit check is what tells
    // sign(-0.0) = -1 apart and max(-0.0, 0.0) = -0.0.
    EXPECT_DOUBLE_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
}

const double kInfinity = std::numeric_limits<double>::infinity();

// log is base 10 and ln is natural. round sends halves away from zero (2.5 to 3, -2.5 to -3),
// sign(0.0) is 1, and on tied zeros min and max keep the first argument. Overflow such as
// exp(1000) and pow(0, -1) gives infinity rather than being refused.
INSTANTIATE_TEST_SUITE_P(
    Table, MathValues,
    ::testing::Values(ValueCase{"log", {100}, 2}, ValueCase{"log10", {100}, 2}, ValueCase{"ln", {1}, 0},
                      ValueCase{"log2", {8}, 3}, ValueCase{"acos", {1}, 0}, ValueCase{"asin", {-1}, std::asin(-1.0)},
                      ValueCase{"acosh", {1}, 0}, ValueCase{"atanh", {0.5}, std::atanh(0.5)},
                      // The logarithms accept 0.
                      ValueCase{"ln", {0}, -kInfinity}, ValueCase{"log2", {0}, -kInfinity},
                      ValueCase{"exp", {1000}, kInfinity}, ValueCase{"sign", {0.0}, 1.0},
                      ValueCase{"sign", {-0.0}, -1.0}, ValueCase{"sign", {-3}, -1.0}, ValueCase{"round", {2.5}, 3},
                      ValueCase{"round", {-2.5}, -3}, ValueCase{"avg", {1, 2}, 1.5}, ValueCase{"sum", {1}, 1},
                      ValueCase{"max", {1, 3, 2}, 3}, ValueCase{"min", {0.0, -0.0}, 0.0},
                      ValueCase{"max", {-0.0, 0.0}, -0.0}, ValueCase{"pow", {2, 3}, 8},
                      ValueCase{"pow", {0, -1}, kInfinity}));

struct RefusalCase {
    std::string name;
    std::vector<double> arguments;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c)
{
    return out << c.name << "/" << c.arguments.size();
}

class MathRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MathRefusals, ThrowTheMessage)
{
    const RefusalCase& c = GetParam();
    // The message has to match in full, not just as a substring.
    try {
        MathCompiler().call(c.name, c.arguments);
        FAIL() << "no exception";
    } catch (const MathCompilerException& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A domain error reads "name: invalid argument", and so does a NaN input or result, as from
// sqrt(-4) or inf + -inf, and an empty avg or max. pow needs exactly two arguments, and sin
// refuses a second.
INSTANTIATE_TEST_SUITE_P(
    Table, MathRefusals,
    ::testing::Values(RefusalCase{"acos", {1.0001}, "acos: invalid argument"},
                      RefusalCase{"asin", {-1.5}, "asin: invalid argument"},
                      RefusalCase{"acosh", {0.5}, "acosh: invalid argument"},
                      RefusalCase{"atanh", {1}, "atanh: invalid argument"},
                      RefusalCase{"atanh", {-1}, "atanh: invalid argument"},
                      RefusalCase{"ln", {-1}, "ln: invalid argument"},
                      RefusalCase{"log10", {-0.5}, "log10: invalid argument"},
                      // Not a number, also from an argument that is none.
                      RefusalCase{"sqrt", {-4}, "sqrt: invalid argument"},
                      RefusalCase{"acos", {kNaN}, "acos: invalid argument"},
                      RefusalCase{"sum", {kInfinity, -kInfinity}, "sum: invalid argument"},
                      RefusalCase{"avg", {}, "avg: invalid argument"},
                      RefusalCase{"max", {}, "max: invalid argument"},
                      RefusalCase{"pow", {2}, "function 'pow' accepts exactly two arguments"},
                      RefusalCase{"pow", {2, 3, 4}, "function 'pow' accepts exactly two arguments"},
                      RefusalCase{"sin", {1, 2}, "function 'sin' accepts a single argument"},
                      RefusalCase{"sine", {1}, "calling unknown function 'sine'"}));

TEST(MathCompiler, KnowsItsNamesByCount)
{
    const MathCompiler math;
    // With the third argument true the count isn't checked, so sqrt and max both pass with 0.
    // Names stay case sensitive ("Sqrt") and have to be known ones ("sine").
    EXPECT_TRUE(math.isFunction("sqrt", 1, false));
    EXPECT_FALSE(math.isFunction("sqrt", 2, false));
    EXPECT_TRUE(math.isFunction("sqrt", 0, true));
    EXPECT_TRUE(math.isFunction("max", 5, false));
    EXPECT_FALSE(math.isFunction("max", 0, false));
    EXPECT_TRUE(math.isFunction("max", 0, true));
    EXPECT_FALSE(math.isFunction("Sqrt", 1, true));
    EXPECT_FALSE(math.isFunction("sine", 1, true));
}

}  // namespace
