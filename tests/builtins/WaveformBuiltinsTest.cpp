/*
 * Checks that generate calls and direct waveform-function calls that cannot make a wave are
 * refused at compile time, with the exact report lines. Calls whose arguments wait on a const
 * parameter compile with no report.
 */
#include "BuiltinsFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;
using ::testing::ElementsAreArray;

namespace {

class GenerateRefusals : public ::testing::TestWithParam<ReportCase> {};

TEST_P(GenerateRefusals, Reports)
{
    const ReportCase& c = GetParam();
    // Every case must fail to compile and give exactly the listed report lines, in order.
    const Outcome outcome = compileFor(c.program, c.kind);
    EXPECT_FALSE(outcome.compiled);
    EXPECT_THAT(outcome.report, ElementsAreArray(c.report));
}

const std::string kNotAString = "generate(string, const...) expects a string as first argument";

// generate needs a string first. A name without arguments is refused before any lookup, so foo()
// draws the same message as sine, while foo(1) is reported as unknown. A var argument is refused
// both with generate and without it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, GenerateRefusals,
    ::testing::Values(
        ReportCase{"generate();", AwgDeviceType::VESKA, {"E 1: " + kNotAString}},
        ReportCase{"generate(5, 1024);", AwgDeviceType::VESKA, {"E 1: " + kNotAString}},
        ReportCase{"generate('sine');", AwgDeviceType::MELKA,
                   {"E 1: called function 'sine' without arguments; string or const arguments expected"}},
        ReportCase{"foo();", AwgDeviceType::LUNDEB,
                   {"E 1: called function 'foo' without arguments; string or const arguments expected"}},
        ReportCase{"var v = 1;\ngenerate('sine', 1024, v);", AwgDeviceType::VESKA,
                   {"E 2: sine can't be called with var arguments"}},
        ReportCase{"var v = 1;\nsine(1024, v);", AwgDeviceType::VESKA,
                   {"E 2: sine can't be called with var arguments"}},
        ReportCase{"foo(1);", AwgDeviceType::VESKA, {"E 1: calling unknown function 'foo'"}}));

// A parameter without a value has its kind: the definition alone refuses
// what no value mends, a var argument and an unknown name, and makes no wave
// of a stand-in.
TEST(Generate, AParameterWithoutValueGivesAWaveStillToBeMade)
{
    const Outcome refused = compileFor("void f(const n) {\n  var v = 1;\n  wave a = nosuch(n, v);\n"
                                       "  wave b = generate('nosuch', n);\n}\n",
                                       AwgDeviceType::VESKA);
    // Inside f, the line as E 3 is refused for its var and the line as E 4 for its unknown name,
    // though f is never called.
    EXPECT_THAT(refused.report, ElementsAreArray({"E 3: nosuch can't be called with var arguments",
                                                  "E 4: calling unknown function 'nosuch'"}));
    const Outcome waiting = compileFor("void f(const n) {\n  wave a = sine(n, 1, 0, 2);\n  wave b = ones(-n);\n}\n",
                                       AwgDeviceType::VESKA);
    // sine and ones with n unbound compile silently; even ones(-n) draws no report while n has no
    // value.
    EXPECT_TRUE(waiting.compiled);
    EXPECT_TRUE(waiting.report.empty()) << ::testing::PrintToString(waiting.report);
}

}  // namespace
