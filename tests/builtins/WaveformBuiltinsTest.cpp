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
    const Outcome outcome = compileFor(c.program, c.kind);
    EXPECT_FALSE(outcome.compiled);
    EXPECT_THAT(outcome.report, ElementsAreArray(c.report));
}

const std::string kNotAString = "generate(string, const...) expects a string as first argument";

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

// A parameter without a value stops the walk: nothing is generated and the
// arguments after it are not looked at, so the definition alone is no error.
TEST(Generate, AParameterWithoutValueGivesAWaveStillToBeMade)
{
    const Outcome outcome = compileFor("void f(const n) {\n  var v = 1;\n  wave a = nosuch(n, v);\n"
                                       "  wave b = generate('nosuch', n);\n}\n",
                                       AwgDeviceType::VESKA);
    EXPECT_TRUE(outcome.compiled);
    EXPECT_TRUE(outcome.report.empty()) << ::testing::PrintToString(outcome.report);
}

}  // namespace
