/*
 * Checks the readout-start built-ins startQA, the deprecated startQAMonitor and startQAResult, and
 * getQAResult by compiling short programs through expectCode and comparing the emitted records or
 * the report. MELKD and LUNDEA encode startQA differently, so each kind has its own instantiation
 * with its own argument count and value ranges. In every deprecated case the warning comes before
 * any refusal, and the shared warning strings let those reports be compared in order. invalidValue
 * builds the range-error text that names the faulty argument by its position.
 */
#include "BuiltinCodeCases.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;

namespace {

const char* const kMonitorDeprecated = "W 1: function 'startQAMonitor' is deprecated, please use 'startQA'";
const char* const kResultDeprecated = "W 1: function 'startQAResult' is deprecated, please use 'startQA'";

// Positions count from 1: invalidValue(3, "startQA") gives "E 1: invalid value for argument 3 of
// function startQA".
std::string invalidValue(int position, const std::string& name)
{
    return "E 1: invalid value for argument " + std::to_string(position) + " of function " + name;
}

// All four instantiations below run this one body, and each instantiation's name prefixes the
// generated test names.
class ReadoutStarts : public ::testing::TestWithParam<CodeCase> {};

// On MELKD, startQA takes 0 to 4 consts: the first below 1024, the third below 32 and the fourth
// below 256, with negatives refused in arguments 1, 3 and 4. On LUNDEA it takes 1 to 5: the first
// two below 65536, the fourth below 32 and the fifth below 256, with negatives refused in
// arguments 1, 4 and 5.
TEST_P(ReadoutStarts, GiveTheirCodeOrRefusal)
{
    // A refusal case gives an empty code list and the expected report. An accepted case gives its
    // records in order, with a report only when a warning is expected.
    expectCode(GetParam());
}

// MELKD: the result address, then the trigger word with the start bits,
// then the trigger value alone.
INSTANTIATE_TEST_SUITE_P(
    Melkd, ReadoutStarts,
    ::testing::Values(
        CodeCase{"startQA();", AwgDeviceType::MELKD,
                 {"addi R1, R0, 0", "st R1, 33", "addi R1, R0, 16", "addiu R1, R1, 16368", "st R1, 34",
                  "addi R1, R0, 0", "st R1, 34"}},
        CodeCase{"startQA(QA_INT_0 | QA_INT_2, 1, 31, 255);", AwgDeviceType::MELKD,
                 {"addi R1, R0, 31", "st R1, 33", "addi R1, R0, 303", "addiu R1, R1, 80", "st R1, 34",
                  "addi R1, R0, 255", "st R1, 34"}},
        // Without integration units nothing is integrated.
        CodeCase{"startQA(QA_INT_NONE, 1);", AwgDeviceType::MELKD,
                 {"addi R1, R0, 0", "st R1, 33", "addi R1, R0, 32", "addiu R1, R1, 0", "st R1, 34",
                  "addi R1, R0, 0", "st R1, 34"}},
        CodeCase{"startQA(1024);", AwgDeviceType::MELKD, {}, {invalidValue(1, "startQA")}},
        CodeCase{"startQA(1, 0, 32);", AwgDeviceType::MELKD, {}, {invalidValue(3, "startQA")}},
        CodeCase{"startQA(1, 0, 0, 256);", AwgDeviceType::MELKD, {}, {invalidValue(4, "startQA")}},
        // Below zero a value would borrow from the fields above it.
        CodeCase{"startQA(-1);", AwgDeviceType::MELKD, {}, {invalidValue(1, "startQA")}},
        CodeCase{"startQA(1, 0, -1);", AwgDeviceType::MELKD, {}, {invalidValue(3, "startQA")}},
        CodeCase{"startQA(1, 0, 0, -1);", AwgDeviceType::MELKD, {}, {invalidValue(4, "startQA")}},
        CodeCase{"startQA(1, 0, 0, 0, 0);", AwgDeviceType::MELKD, {},
                 {"E 1: function 'startQA' expects 0 to 4 arguments, 5 argument(s) given"}},
        CodeCase{"var v = 1;\nstartQA(v);", AwgDeviceType::MELKD, {},
                 {"E 2: function 'startQA' expects (const) as argument"}},
        CodeCase{"startQA();", AwgDeviceType::VESKA, {}, {"E 1: function 'startQA' not supported on VESKA devices"}}));

// LUNDEA: two words for user registers 120 and 121.
INSTANTIATE_TEST_SUITE_P(
    Lundea, ReadoutStarts,
    ::testing::Values(
        CodeCase{"startQA(QA_GEN_ALL);", AwgDeviceType::LUNDEA,
                 {"addi R1, R0, 65535", "st R1, 120", "addi R2, R0, 4095",
                  "addiu R2, R2, 262159", "st R2, 121"}},
        CodeCase{"startQA(QA_GEN_0, QA_INT_0, 1, 3, 7);", AwgDeviceType::LUNDEA,
                 {"addi R1, R0, 1", "addiu R1, R1, 28672", "st R1, 120", "addi R2, R0, 1", "addiu R2, R2, 789504",
                  "st R2, 121"}},
        // A trigger value from 128 on fills the top bit of the first word.
        CodeCase{"startQA(0, 0, 0, 0, 255);", AwgDeviceType::LUNDEA,
                 {"addi R1, R0, 0", "addiu R1, R1, 1044480", "st R1, 120", "addi R2, R0, 0", "st R2, 121"}},
        CodeCase{"startQA();", AwgDeviceType::LUNDEA, {},
                 {"E 1: function 'startQA' expects 1 to 5 arguments, 0 argument(s) given"}},
        CodeCase{"startQA(65536);", AwgDeviceType::LUNDEA, {}, {invalidValue(1, "startQA")}},
        CodeCase{"startQA(1, 65536);", AwgDeviceType::LUNDEA, {}, {invalidValue(2, "startQA")}},
        CodeCase{"startQA(1, 1, 0, 32);", AwgDeviceType::LUNDEA, {}, {invalidValue(4, "startQA")}},
        CodeCase{"startQA(1, 1, 0, 0, 256);", AwgDeviceType::LUNDEA, {}, {invalidValue(5, "startQA")}},
        // Below zero a value would set the monitor or neighbouring bits.
        CodeCase{"startQA(-1);", AwgDeviceType::LUNDEA, {}, {invalidValue(1, "startQA")}},
        CodeCase{"startQA(1, 1, 0, -1);", AwgDeviceType::LUNDEA, {}, {invalidValue(4, "startQA")}},
        CodeCase{"startQA(1, 1, 0, 0, -128);", AwgDeviceType::LUNDEA, {}, {invalidValue(5, "startQA")}},
        CodeCase{"startQA(1, 'x');", AwgDeviceType::LUNDEA, {},
                 {"E 1: function 'startQA' expects (const) as argument"}}));

// startQAMonitor takes at most one argument and startQAResult at most two, and LUNDEA refuses
// startQAMonitor. In the MELKD cases, the first word stored to 34 rises from 32 to 34 when the
// monitor gets 2. startQAResult refuses a negative value in either argument, such as -16 as its
// second.
INSTANTIATE_TEST_SUITE_P(
    DeprecatedStarts, ReadoutStarts,
    ::testing::Values(
        CodeCase{"startQAMonitor(2);", AwgDeviceType::MELKD,
                 {"addi R1, R0, 34", "st R1, 34", "addi R1, R0, 2", "st R1, 34"}, {kMonitorDeprecated}},
        CodeCase{"startQAMonitor();", AwgDeviceType::MELKD,
                 {"addi R1, R0, 32", "st R1, 34", "addi R1, R0, 0", "st R1, 34"}, {kMonitorDeprecated}},
        CodeCase{"startQAMonitor(1, 2);", AwgDeviceType::MELKD, {},
                 {kMonitorDeprecated,
                  "E 1: function 'startQAMonitor' expects 1 or fewer argument(s), 2 arguments given"}},
        CodeCase{"startQAMonitor(-1);", AwgDeviceType::MELKD, {},
                 {kMonitorDeprecated, invalidValue(1, "startQAMonitor")}},
        CodeCase{"startQAMonitor();", AwgDeviceType::LUNDEA, {},
                 {kMonitorDeprecated, "E 1: function 'startQAMonitor' not supported on LUNDEA devices"}},
        CodeCase{"startQAResult();", AwgDeviceType::MELKD,
                 {"addi R1, R0, 16", "addiu R1, R1, 16368", "st R1, 34", "addi R1, R0, 0", "st R1, 34"},
                 {kResultDeprecated}},
        // The integration start is written even without integration units.
        CodeCase{"startQAResult(0, 3);", AwgDeviceType::MELKD,
                 {"addi R1, R0, 19", "st R1, 34", "addi R1, R0, 3", "st R1, 34"}, {kResultDeprecated}},
        CodeCase{"startQAResult(-1);", AwgDeviceType::MELKD, {},
                 {kResultDeprecated, invalidValue(1, "startQAResult")}},
        CodeCase{"startQAResult(1, -16);", AwgDeviceType::MELKD, {},
                 {kResultDeprecated, invalidValue(2, "startQAResult")}},
        CodeCase{"var v = 1;\nstartQAResult(v);", AwgDeviceType::MELKD, {},
                 {"W 2: function 'startQAResult' is deprecated, please use 'startQA'",
                  "E 2: function 'startQAResult' expects (const) as argument"}},
        CodeCase{"startQAResult(1, 2, 3);", AwgDeviceType::MELKD, {},
                 {kResultDeprecated,
                  "E 1: function 'startQAResult' expects 2 or fewer argument(s), 3 arguments given"}}));

// getQAResult takes no arguments and loads register 97 into R1 on MELKD. LUNDEA refuses it as
// unsupported.
INSTANTIATE_TEST_SUITE_P(
    Results, ReadoutStarts,
    ::testing::Values(CodeCase{"getQAResult();", AwgDeviceType::MELKD, {"ld R1, 97"}},
                      CodeCase{"getQAResult(1);", AwgDeviceType::MELKD, {},
                               {"E 1: function 'getQAResult' expects no arguments"}},
                      CodeCase{"getQAResult();", AwgDeviceType::LUNDEA, {},
                               {"E 1: function 'getQAResult' not supported on LUNDEA devices"}}));

}  // namespace
