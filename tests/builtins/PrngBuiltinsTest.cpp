/*
 * Checks the pseudo-random-generator built-ins setPRNGSeed, setPRNGRange and getPRNGValue by
 * compiling short programs and comparing the emitted records, or the report of a refusal, with
 * each case. Every parameterized case goes through expectCode from BuiltinCodeCases.hpp. Each
 * CodeCase gives a program, a device kind, the expected code and, for a refusal, the expected
 * report. The seed and range cases are two instantiations of one suite, so they share one test
 * body. A plain test then walks the device kinds without a generator and expects every call to be
 * refused there.
 */
#include "BuiltinCodeCases.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;

namespace {

// Shared by every range refusal, whatever the fault. Each case prefixes it with the severity
// letter and the source line of the call, so a var declared on the first line makes the call
// expect "E 2: ".
const std::string kRangeMessage =
    "setPRNGRange expects two const arguments (lower, upper) in range 0...65534, lower < upper";

// The fixture adds nothing: the whole case is the parameter, read back through GetParam.
class PseudoRandomGenerator : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PseudoRandomGenerator, GivesItsCodeOrRefusal)
{
    expectCode(GetParam());
}

// An accepted seed is loaded into R1 and stored to register 116 on each kind with a generator, and
// the accepted range runs from 1 to 65535. A fractional seed is truncated first, so 2.7 becomes 2.
// 1e308 * 10 overflows to infinity, and infinity minus infinity is NaN, which the check refuses as
// not positive.
INSTANTIATE_TEST_SUITE_P(
    Seed, PseudoRandomGenerator,
    ::testing::Values(
        CodeCase{"setPRNGSeed(1234);", AwgDeviceType::VESKA, {"addi R1, R0, 1234", "st R1, 116"}},
        CodeCase{"setPRNGSeed(1);", AwgDeviceType::LUNDEB, {"addi R1, R0, 1", "st R1, 116"}},
        CodeCase{"setPRNGSeed(65535);", AwgDeviceType::LUNDEC_SG, {"addi R1, R0, 65535", "st R1, 116"}},
        CodeCase{"setPRNGSeed(2.7);", AwgDeviceType::VESKA, {"addi R1, R0, 2", "st R1, 116"}},
        // A run-time seed is not checked.
        CodeCase{"var s = 0;\nsetPRNGSeed(s);", AwgDeviceType::VESKA, {"addi R1, R0, 0", "st R1, 116"}},
        CodeCase{"setPRNGSeed(0);", AwgDeviceType::VESKA, {}, {"E 1: PRNG seed equal to zero is not valid"}},
        // Truncated before the check: the generator would get 0.
        CodeCase{"setPRNGSeed(0.5);", AwgDeviceType::VESKA, {}, {"E 1: PRNG seed equal to zero is not valid"}},
        CodeCase{"setPRNGSeed(-1);", AwgDeviceType::VESKA, {}, {"E 1: PRNG seed expected to be positve"}},
        CodeCase{"setPRNGSeed(65536);", AwgDeviceType::VESKA, {},
                 {"E 1: PRNG seed exceeded maximum of 65535 (0xFFFF)"}},
        CodeCase{"const inf = 1e308 * 10;\nsetPRNGSeed(inf - inf);", AwgDeviceType::VESKA, {},
                 {"E 2: PRNG seed expected to be positve"}},
        CodeCase{"setPRNGSeed('a');", AwgDeviceType::VESKA, {},
                 {"E 1: function 'setPRNGSeed' expects a single const, cvar or var argument"}},
        CodeCase{"setPRNGSeed();", AwgDeviceType::VESKA, {},
                 {"E 1: function 'setPRNGSeed' expects a single const, cvar or var argument"}},
        CodeCase{"setPRNGSeed(1, 2);", AwgDeviceType::VESKA, {},
                 {"E 1: function 'setPRNGSeed' expects a single const, cvar or var argument"}},
        // A parameter is checked at the call, and its refusal is reported there.
        CodeCase{"void f(const s) {\n  setPRNGSeed(s);\n}\nf(3);\n", AwgDeviceType::VESKA,
                 {"addi R1, R0, 3", "st R1, 116", "ret0:"}},
        CodeCase{"void f(const s) {\n  setPRNGSeed(s);\n}\nf(0);\n", AwgDeviceType::VESKA, {},
                 {"E 4: PRNG seed equal to zero is not valid"}}));

// The range is stored as the lower bound to 117 and upper - lower + 1 to 118. So 10 and 20 give 10
// and 11, and 5 and 5 give 5 and 1. Equal bounds pass, (6, 5) and an upper bound of 65535 are
// refused, and a var, a string or a missing bound all get the one shared message.
INSTANTIATE_TEST_SUITE_P(
    RangeAndValue, PseudoRandomGenerator,
    ::testing::Values(
        // The lower bound, then the number of values.
        CodeCase{"setPRNGRange(10, 20);", AwgDeviceType::VESKA,
                 {"addi R1, R0, 10", "st R1, 117", "addi R1, R0, 11", "st R1, 118"}},
        CodeCase{"setPRNGRange(5, 5);", AwgDeviceType::LUNDEB,
                 {"addi R1, R0, 5", "st R1, 117", "addi R1, R0, 1", "st R1, 118"}},
        CodeCase{"setPRNGRange(6, 5);", AwgDeviceType::VESKA, {}, {"E 1: " + kRangeMessage}},
        CodeCase{"setPRNGRange(0, 65535);", AwgDeviceType::VESKA, {}, {"E 1: " + kRangeMessage}},
        CodeCase{"setPRNGRange(-1, 5);", AwgDeviceType::VESKA, {}, {"E 1: " + kRangeMessage}},
        CodeCase{"setPRNGRange(1);", AwgDeviceType::VESKA, {}, {"E 1: " + kRangeMessage}},
        CodeCase{"var v = 1;\nsetPRNGRange(v, 5);", AwgDeviceType::VESKA, {}, {"E 2: " + kRangeMessage}},
        CodeCase{"setPRNGRange('a', 5);", AwgDeviceType::VESKA, {}, {"E 1: " + kRangeMessage}},
        // Parameters are checked at the call, where the caller's argument at
        // fault is named.
        CodeCase{"void f(const b) {\n  setPRNGRange(1, b);\n}\nf(10);\n", AwgDeviceType::VESKA,
                 {"addi R1, R0, 1", "st R1, 117", "addi R1, R0, 10", "st R1, 118", "ret0:"}},
        CodeCase{"void f(const b) {\n  setPRNGRange(1, b);\n}\nf(70000);\n", AwgDeviceType::VESKA, {},
                 {"E 4: " + kRangeMessage}},
        CodeCase{"getPRNGValue();", AwgDeviceType::LUNDEC_SG, {"ld R1, 119"}},
        CodeCase{"getPRNGValue(1);", AwgDeviceType::VESKA, {}, {"E 1: function 'getPRNGValue' expects no arguments"}}));

TEST(PseudoRandomGenerator, IsRefusedWhereThereIsNone)
{
    for (AwgDeviceType kind : {AwgDeviceType::MELKA, AwgDeviceType::MELKD, AwgDeviceType::LUNDEA}) {
        for (const char* call : {"setPRNGSeed(1);", "setPRNGRange(1, 2);", "getPRNGValue();"}) {
            // Takes the text before the parenthesis, so "setPRNGRange(1, 2);" gives "setPRNGRange"
            // for the expected message.
            const std::string name(call, std::string(call).find('('));
            // compileFor returns a refused outcome too, and ElementsAre then requires the
            // unsupported-device error to be the only report entry.
            const Outcome outcome = compileFor(call, kind);
            EXPECT_THAT(outcome.report,
                        ::testing::ElementsAre("E 1: function '" + name + "' not supported on " +
                                               awgDeviceTypeToString(kind) + " devices"));
        }
    }
}

}  // namespace
