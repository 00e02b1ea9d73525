/*
 * Compiles small programs that call getFeedback, getTandemData and executeTableEntry on various
 * device kinds. Each case pairs a program and a device kind with the instruction lines expected
 * and, where given, the report lines, where "E n"/"W n" carry the program line. Both fixtures only
 * hand a case to expectCode, so everything under test is in the case tables. Among them are the
 * per-kind read addresses, the second-argument path through a store to 111, the Tandem/DIO
 * triggering conflict and the table-index ranges and encodings.
 */
#include "BuiltinCodeCases.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;

namespace {

// Each getTandemData call produces this warning, ahead of any error the same call raises.
const char* const kTandemDeprecated = "W 1: function 'getTandemData' is deprecated, please use 'getFeedback'";

class FeedbackReads : public ::testing::TestWithParam<CodeCase> {};

// Each instantiation below runs through this one body, and only the case data varies.
TEST_P(FeedbackReads, GiveTheirCodeOrRefusal)
{
    expectCode(GetParam());
}

// TANDEM_DATA_RAW is read from 104 on VESKA and LUNDEB, from 96 on MELKD and from 106 on LUNDEA.
// The readout sources 192 and 193 show up only on LUNDEC_SG here. A plain number such as 0 is not
// a source and is refused. A cvar holding a source is refused too, because the argument has to be
// a const. MELKA refuses the function outright.
INSTANTIATE_TEST_SUITE_P(
    Sources, FeedbackReads,
    ::testing::Values(
        CodeCase{"getFeedback(TANDEM_DATA_RAW);", AwgDeviceType::VESKA, {"ld R1, 104"}},
        CodeCase{"getFeedback(TANDEM_DATA_OBRAN_REGISTER);", AwgDeviceType::VESKA, {"ld R1, 108"}},
        CodeCase{"getFeedback(TANDEM_DATA_OBRAN_DECODER);", AwgDeviceType::VESKA, {"ld R1, 107"}},
        CodeCase{"getFeedback(TANDEM_DATA_RAW);", AwgDeviceType::LUNDEB, {"ld R1, 104"}},
        CodeCase{"getFeedback(QA_DATA_RAW);", AwgDeviceType::LUNDEC_SG, {"ld R1, 192"}},
        CodeCase{"getFeedback(QA_DATA_PROCESSED);", AwgDeviceType::LUNDEC_SG, {"ld R1, 193"}},
        CodeCase{"getFeedback(TANDEM_DATA_RAW);", AwgDeviceType::MELKD, {"ld R1, 96"}},
        CodeCase{"getFeedback(TANDEM_DATA_RAW);", AwgDeviceType::LUNDEA, {"ld R1, 106"}},
        CodeCase{"getTandemData(TANDEM_DATA_OBRAN_REGISTER);", AwgDeviceType::LUNDEB, {"ld R1, 108"},
                 {kTandemDeprecated}},
        CodeCase{"getFeedback(0);", AwgDeviceType::VESKA, {}, {"E 1: Invalid Feedback data_type provided"}},
        CodeCase{"getTandemData(0);", AwgDeviceType::VESKA, {},
                 {kTandemDeprecated, "E 1: Invalid Tandem data_type provided"}},
        // The readout sources are feedback, not Tandem data.
        CodeCase{"getTandemData(QA_DATA_PROCESSED);", AwgDeviceType::LUNDEC_SG, {},
                 {kTandemDeprecated, "E 1: Invalid Tandem data_type provided"}},
        CodeCase{"cvar c = TANDEM_DATA_RAW;\ngetFeedback(c);", AwgDeviceType::VESKA, {},
                 {"E 2: function 'getFeedback' expects (const) as argument"}},
        CodeCase{"getFeedback(0);", AwgDeviceType::MELKA, {},
                 {"E 1: function 'getFeedback' not supported on MELKA devices"}}));

// A second argument goes into a register (R1), is stored to 111 ahead of the read, and so pushes
// the read's target to R2. A literal is loaded with addi in the same way as a var. MELKD accepts a
// single argument and the other kinds accept one or two, with separate messages for each limit.
INSTANTIATE_TEST_SUITE_P(
    SecondArgument, FeedbackReads,
    ::testing::Values(
        CodeCase{"var x = 2;\ngetFeedback(TANDEM_DATA_RAW, x);", AwgDeviceType::VESKA,
                 {"addi R1, R0, 2", "st R1, 111", "ld R2, 104"}},
        CodeCase{"getFeedback(TANDEM_DATA_RAW, 5);", AwgDeviceType::LUNDEC_SG,
                 {"addi R1, R0, 5", "st R1, 111", "ld R2, 104"}},
        // LUNDEA takes a second argument but has nowhere to pass it.
        CodeCase{"getFeedback(TANDEM_DATA_RAW, 5);", AwgDeviceType::LUNDEA, {"ld R1, 106"}},
        CodeCase{"getFeedback(TANDEM_DATA_RAW, 5);", AwgDeviceType::MELKD, {},
                 {"E 1: function 'getFeedback' expects 1 argument(s), 2 argument(s) given"}},
        CodeCase{"getFeedback(TANDEM_DATA_RAW, 1, 2);", AwgDeviceType::VESKA, {},
                 {"E 1: function 'getFeedback' expects 1 or 2 arguments, 3 argument(s) given"}},
        CodeCase{"getFeedback();", AwgDeviceType::LUNDEB, {},
                 {"E 1: function 'getFeedback' expects 1 or 2 arguments, 0 argument(s) given"}}));

// Reading feedback counts as Tandem external triggering. Whichever of it or waitDIOTrigger comes
// second in the program reports the conflict at its own line. waitTandemTrigger combines with it
// and stores R0 to 89.
INSTANTIATE_TEST_SUITE_P(
    TriggeringAndParameters, FeedbackReads,
    ::testing::Values(
        CodeCase{"waitDIOTrigger();\ngetFeedback(TANDEM_DATA_RAW);", AwgDeviceType::VESKA, {},
                 {"E 2: DIO and Tandem external triggering can't be mixed in the same program"}},
        // A refused read still takes Tandem triggering.
        CodeCase{"getFeedback(0);\nwaitDIOTrigger();", AwgDeviceType::LUNDEB, {},
                 {"E 1: Invalid Feedback data_type provided",
                  "E 2: DIO and Tandem external triggering can't be mixed in the same program"}},
        CodeCase{"getFeedback(TANDEM_DATA_RAW);\nwaitTandemTrigger();", AwgDeviceType::LUNDEB,
                 {"ld R1, 104", "st R0, 89"}},
        // A parameter names its source where a call binds it.
        CodeCase{"void f(const s) {\n  getFeedback(s);\n}\nf(TANDEM_DATA_OBRAN_DECODER);\n", AwgDeviceType::VESKA,
                 {"ld R1, 107", "ret0:"}},
        CodeCase{"void f(const s) {\n  getFeedback(s);\n}\nf(9);\n", AwgDeviceType::VESKA, {},
                 {"E 2: Invalid Feedback data_type provided"}}));

// Table-entry cases share the same expectCode check as the feedback cases.
class TableEntries : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TableEntries, GiveTheirCodeOrRefusal)
{
    expectCode(GetParam());
}

// A constant index is emitted as the immediate of "wvfet R0". 1023 is accepted and 1030 refused on
// VESKA, 4095 accepted and -1 refused on LUNDEB. A var index is loaded into R1 and emitted with a
// per-kind immediate, 2048 on VESKA and 8192 on LUNDEC_SG.
INSTANTIATE_TEST_SUITE_P(
    Entries, TableEntries,
    ::testing::Values(
        CodeCase{"executeTableEntry(5);", AwgDeviceType::VESKA, {"wvfet R0, 5"}},
        CodeCase{"executeTableEntry(0);", AwgDeviceType::VESKA, {"wvfet R0, 0"}},
        CodeCase{"executeTableEntry(1023);", AwgDeviceType::VESKA, {"wvfet R0, 1023"}},
        CodeCase{"executeTableEntry(4095);", AwgDeviceType::LUNDEB, {"wvfet R0, 4095"}},
        CodeCase{"executeTableEntry(1030);", AwgDeviceType::VESKA, {},
                 {"E 1: Invalid table index used for executeTableEntry"}},
        CodeCase{"executeTableEntry(-1);", AwgDeviceType::LUNDEB, {},
                 {"E 1: Invalid table index used for executeTableEntry"}},
        CodeCase{"cvar c = 7;\nexecuteTableEntry(c);", AwgDeviceType::VESKA, {"wvfet R0, 7"}},
        // A cvar is never a source: 1024 is then an index out of range.
        CodeCase{"cvar c = TANDEM_DATA_RAW;\nexecuteTableEntry(c);", AwgDeviceType::VESKA, {},
                 {"E 2: Invalid table index used for executeTableEntry"}},
        CodeCase{"var x = 3;\nexecuteTableEntry(x);", AwgDeviceType::VESKA, {"addi R1, R0, 3", "wvfet R1, 2048"}},
        CodeCase{"var x = 3;\nexecuteTableEntry(x);", AwgDeviceType::LUNDEC_SG,
                 {"addi R1, R0, 3", "wvfet R1, 8192"}},
        // Arguments after the second are not read.
        CodeCase{"executeTableEntry(5, 6, 'w');", AwgDeviceType::VESKA, {"wvfet R0, 5"}}));

// A source constant turns into a fixed immediate: TANDEM_DATA_RAW 1024 and
// TANDEM_DATA_OBRAN_REGISTER 9216 on VESKA, TANDEM_DATA_OBRAN_DECODER 53248 on LUNDEB,
// QA_DATA_PROCESSED 65536 on LUNDEC_SG. With a second argument, TANDEM_DATA_RAW on LUNDEB becomes
// 4096, and the extra value is stored to 111 first, as for getFeedback. QA_DATA_RAW is refused
// here though getFeedback accepts it.
INSTANTIATE_TEST_SUITE_P(
    Sources, TableEntries,
    ::testing::Values(
        CodeCase{"executeTableEntry(TANDEM_DATA_RAW);", AwgDeviceType::VESKA, {"wvfet R0, 1024"}},
        CodeCase{"executeTableEntry(TANDEM_DATA_OBRAN_REGISTER);", AwgDeviceType::VESKA, {"wvfet R0, 9216"}},
        CodeCase{"executeTableEntry(TANDEM_DATA_OBRAN_DECODER);", AwgDeviceType::LUNDEB, {"wvfet R0, 53248"}},
        CodeCase{"executeTableEntry(TANDEM_DATA_RAW, 5);", AwgDeviceType::LUNDEB,
                 {"addi R1, R0, 5", "st R1, 111", "wvfet R0, 4096"}},
        CodeCase{"var x = 1;\nexecuteTableEntry(7, x);", AwgDeviceType::VESKA,
                 {"addi R1, R0, 1", "st R1, 111", "wvfet R0, 7"}},
        CodeCase{"executeTableEntry(QA_DATA_PROCESSED);", AwgDeviceType::LUNDEC_SG, {"wvfet R0, 65536"}},
        CodeCase{"executeTableEntry(QA_DATA_RAW);", AwgDeviceType::LUNDEC_SG, {},
                 {"E 1: Invalid constant argument used for executeTableEntry"}}));

INSTANTIATE_TEST_SUITE_P(
    Refusals, TableEntries,
    ::testing::Values(
        CodeCase{"executeTableEntry();", AwgDeviceType::VESKA, {},
                 {"E 1: function 'executeTableEntry' expects at least 1 argument(s), 0 arguments given"}},
        CodeCase{"executeTableEntry(\"a\");", AwgDeviceType::VESKA, {},
                 {"E 1: executeTableEntry expects a single const or var argument"}},
        CodeCase{"executeTableEntry(3);", AwgDeviceType::MELKD, {},
                 {"E 1: function 'executeTableEntry' not supported on MELKD devices"}}));

}  // namespace
