/*
 * Tests how built-in calls are dispatched through compileFor, judged only by the report lines
 * ("E|W <line>: <text>") and the records. The checks run in a fixed order: deprecation, then the
 * FIFO refusal, then the device check, then the body. Registered names and math names cannot be
 * redefined by a program. Math calls with const arguments fold to constants at compile time, and
 * their bad inputs and shapes are refused with fixed messages.
 */
#include "BuiltinsFixture.hpp"

#include "builtins/CustomFunctions.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

namespace {

// Each row runs one program for one AWG kind. The compile must be refused and give exactly the
// listed report.
class DispatchTable : public ::testing::TestWithParam<ReportCase> {};

TEST_P(DispatchTable, ReportsInOrder)
{
    const ReportCase& c = GetParam();
    // fifoPlayMode is true only in the rows that expect the FIFO deprecation error.
    const Outcome outcome = compileFor(c.program, c.kind, c.fifoPlayMode);
    EXPECT_FALSE(outcome.compiled);
    // ElementsAreArray checks both order and count, so one extra warning or a swapped pair of
    // lines fails the row.
    EXPECT_THAT(outcome.report, ElementsAreArray(c.report));
}

// Deprecation first, then the FIFO refusal, then the device check under the
// handler's name; a name whose body is still missing fails after all three.
INSTANTIATE_TEST_SUITE_P(
    ChecksBeforeTheBody, DispatchTable,
    ::testing::Values(
        ReportCase{"playWaveNow('w');", AwgDeviceType::VESKA,
                   {"E 1: function 'playWaveNow' is deprecated as not compatible with AWG FIFO architecture"},
                   true},
        ReportCase{"playWaveNow('w');", AwgDeviceType::LUNDEB,
                   {"E 1: function 'playWaveNow' not supported on LUNDEB devices"}},
        ReportCase{"playWaveNow('w');", AwgDeviceType::MELKD, {"E 1: waveform 'w' does not exist"}},
        ReportCase{"prefetchIndexed('w', 0, 16);", AwgDeviceType::MELKA,
                   {"E 1: function 'prefetchIndexed' not supported on MELKA devices"}},
        ReportCase{"prefetchIndexed('w', 0, 16);", AwgDeviceType::VESKA,
                   {"E 1: function 'prefetchIndexed' is deprecated as not compatible with AWG FIFO architecture"},
                   true},
        ReportCase{"setSeqIndex(1);", AwgDeviceType::LUNDEA,
                   {"E 1: function 'setID' not supported on LUNDEA devices"}},
        ReportCase{"startQA();", AwgDeviceType::LUNDEC_SG,
                   {"E 1: function 'startQA' not supported on LUNDEC (SG) devices"}},
        ReportCase{"setReadoutRegisterAddress(1);", AwgDeviceType::LUNDEA,
                   {"W 1: function 'setReadoutRegisterAddress' is deprecated, please use 'startQA'",
                    "E 1: function 'setID' not supported on LUNDEA devices"}},
        ReportCase{"waitOscPhaseOfDemod(1);", AwgDeviceType::VESKA,
                   {"W 1: function 'waitOscPhaseOfDemod' is deprecated, please use 'waitDemodOscPhase'",
                    "E 1: function 'waitDemodOscPhase' not supported on VESKA devices"}},
        // Twice on one line: one warning, one error.
        ReportCase{"getTrigger(); getTrigger();", AwgDeviceType::MELKA,
                   {"W 1: function 'getTrigger' is deprecated, please use 'getDigTrigger' or 'getAnaTrigger'",
                    "E 1: function 'getTrigger' expects (const) as argument"}},
        // The deprecated name runs its replacement's body, which speaks as that.
        ReportCase{"setUser(1);", AwgDeviceType::LUNDEC_SG,
                   {"W 1: function 'setUser' is deprecated, please use 'setUserReg'",
                    "E 1: setUserReg expects exactly two arguments"}},
        // The device check comes before any argument is looked at.
        ReportCase{"var v = 1;\ngetAnaTrigger(v, 'x', 3);", AwgDeviceType::VESKA,
                   {"E 2: function 'getAnaTrigger' not supported on VESKA devices"}},
        ReportCase{"playWaveDIO();", AwgDeviceType::MELKA,
                   {"E 1: function 'playWaveDIO' not supported on MELKA devices"}}));

TEST(BuiltinRegistry, EveryRegisteredNameIsReservedForBuiltIns)
{
    // Each registry row's name is defined as a user function with no parameters. Exactly one error
    // must come back, naming that function, on the same VESKA target for every row.
    for (const BuiltinRegistration& row : CustomFunctions::registry()) {
        const std::string name(row.name);
        const Outcome outcome = compileFor("void " + name + "() { }\n", AwgDeviceType::VESKA);
        EXPECT_THAT(outcome.report,
                    ElementsAreArray({"E 1: function '" + name + "' is a predefined function and cannot be overwritten"}))
            << name;
    }
}

TEST(BuiltinRegistry, MathNamesAreReservedWhateverTheCountButLetterCaseIsNot)
{
    // Every name is defined with two const parameters. sqrt takes one argument as a math call, yet
    // it is still refused, so the reservation ignores the count.
    for (const char* name : {"avg", "sqrt", "pow"}) {
        EXPECT_FALSE(compileFor(std::string("void ") + name + "(const a, const b) { }\n", AwgDeviceType::MELKA).compiled)
            << name;
    }
    // These names differ from built-ins only by letter case, and both definitions must compile.
    EXPECT_TRUE(compileFor("void PlayWave() { }\nvoid Sqrt() { }\n", AwgDeviceType::MELKA).compiled);
}

// The DIO claim of playWaveDIO comes before its device check, so a refused
// call still marks the program as using DIO triggering.
TEST(BuiltinRegistry, DioClaimPrecedesTheDeviceCheck)
{
    // The Compiler is built by hand so that its builtins() can be queried after compile throws.
    AWGCompilerConfig config;
    config.deviceType = AwgDeviceType::MELKA;
    const DeviceConstants constants = getDeviceConstants(config.deviceType);
    auto front = std::make_shared<WavetableFront>(constants, 0, 0, boost::filesystem::path());
    Compiler compiler(config, constants, front);
    // MELKA refuses playWaveDIO in the device check, as the last row of the dispatch table also
    // shows.
    EXPECT_THROW(compiler.compile("playWaveDIO();\n"), CompilerException);
    // The DIO claim was already recorded before the refusal, so it stays set.
    EXPECT_EQ(compiler.builtins().externalTriggering(), CustomFunctions::kDioTriggering);
}

// The generated code of a folded call is the code of its value.
TEST(MathFunctions, AFoldedCallCompilesLikeItsValue)
{
    // sqrt(16) folds to 4, so the folded call must give records identical to the literal 4 and
    // give no report lines.
    const Outcome folded = compileFor("var t = sqrt(16);\n", AwgDeviceType::VESKA);
    const Outcome literal = compileFor("var t = 4;\n", AwgDeviceType::VESKA);
    ASSERT_TRUE(folded.compiled);
    EXPECT_EQ(folded.records, literal.records);
    EXPECT_TRUE(folded.report.empty());
}

// An expression and the integer it must fold to, which appears in the record that loads t.
struct FoldCase {
    std::string expression;
    int value;
};

class MathFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(MathFold, GivesTheConstant)
{
    // The cvar c = 25 gives sqrt(c) = 5. For the other rows, for example: round(-2.5) = -3, avg(1,
    // 2) * 2 = 1.5 * 2 = 3, floor(-1.2) + ceil(1.2) = -2 + 2 = 0, and log(100) + log10(100) must
    // come to 4.
    const Outcome outcome = compileFor("cvar c = 25;\nvar t = " + GetParam().expression + ";\n", AwgDeviceType::MELKA);
    ASSERT_TRUE(outcome.compiled) << ::testing::PrintToString(outcome.report);
    // Contains only needs one record loading the folded value into R1 from R0, wherever it sits.
    EXPECT_THAT(outcome.records, Contains("addi R1, R0, " + std::to_string(GetParam().value)));
}

INSTANTIATE_TEST_SUITE_P(Values, MathFold,
                         ::testing::Values(FoldCase{"round(2.5)", 3}, FoldCase{"round(-2.5)", -3},
                                           FoldCase{"log2(8)", 3}, FoldCase{"pow(2, 3)", 8},
                                           FoldCase{"log(100) + log10(100)", 4}, FoldCase{"max(1, 3, 2)", 3},
                                           FoldCase{"min(4, -2, 7)", -2}, FoldCase{"avg(1, 2) * 2", 3},
                                           FoldCase{"sum(1)", 1}, FoldCase{"sign(-3)", -1}, FoldCase{"abs(-5)", 5},
                                           FoldCase{"floor(-1.2) + ceil(1.2)", 0},
                                           // A cvar argument gives a const.
                                           FoldCase{"sqrt(c)", 5}));

class MathFailure : public ::testing::TestWithParam<ReportCase> {};

// Each row must be refused with exactly its listed report.
TEST_P(MathFailure, Reports)
{
    const ReportCase& c = GetParam();
    const Outcome outcome = compileFor(c.program, c.kind);
    EXPECT_FALSE(outcome.compiled);
    EXPECT_THAT(outcome.report, ElementsAreArray(c.report));
}

// The inputs fall outside each function's domain: acos(1.0001) is just above 1, acosh(0.5) is
// below 1, and atanh(-1) is on the excluded boundary. pow(-8, 0.5) and sqrt(-1) would give
// not-a-number and are refused at the call.
INSTANTIATE_TEST_SUITE_P(
    Refusals, MathFailure,
    ::testing::Values(
        ReportCase{"var t = acos(1.0001);", AwgDeviceType::VESKA, {"E 1: acos: invalid argument"}},
        ReportCase{"var t = acosh(0.5);", AwgDeviceType::VESKA, {"E 1: acosh: invalid argument"}},
        ReportCase{"var t = atanh(-1);", AwgDeviceType::VESKA, {"E 1: atanh: invalid argument"}},
        ReportCase{"var t = ln(-1);", AwgDeviceType::VESKA, {"E 1: ln: invalid argument"}},
        // Not-a-number results are refused where they are made.
        ReportCase{"var t = sqrt(-1);", AwgDeviceType::VESKA, {"E 1: sqrt: invalid argument"}},
        ReportCase{"var t = pow(-8, 0.5);", AwgDeviceType::VESKA, {"E 1: pow: invalid argument"}},
        ReportCase{"var t = pow(2);", AwgDeviceType::VESKA, {"E 1: function 'pow' accepts exactly two arguments"}},
        ReportCase{"var t = pow(2, 3, 4);", AwgDeviceType::VESKA,
                   {"E 1: function 'pow' accepts exactly two arguments"}},
        ReportCase{"var x = 2;\nvar t = sqrt(x);", AwgDeviceType::VESKA,
                   {"E 2: function 'sqrt' expects only const arguments"}},
        ReportCase{"var t = max(1, 'a');", AwgDeviceType::VESKA, {"E 1: function 'max' expects only const arguments"}},
        // Wrong counts are no math calls: they go on to the waveform functions.
        ReportCase{"var t = max();", AwgDeviceType::VESKA,
                   {"E 1: called function 'max' without arguments; string or const arguments expected"}},
        ReportCase{"var t = sin(1, 2);", AwgDeviceType::VESKA, {"E 1: calling unknown function 'sin'"}},
        // A parameter's value is checked at the expansion, not at the definition.
        ReportCase{"void f(const x) {\n  var y = acosh(x);\n}\nf(0.5);\n", AwgDeviceType::VESKA,
                   {"E 2: acosh: invalid argument"}}));

// With f(2), acosh(2) and sqrt(2 - 2) = sqrt(0) are both valid. The body holds no value for x
// until the expansion, so the compile passes with an empty report.
TEST(MathFunctions, ParametersWithoutValueWaitForTheExpansion)
{
    const Outcome outcome =
        compileFor("void f(const x) {\n  var y = acosh(x) + sqrt(x - 2);\n}\nf(2);\n", AwgDeviceType::VESKA);
    EXPECT_TRUE(outcome.compiled);
    EXPECT_TRUE(outcome.report.empty()) << ::testing::PrintToString(outcome.report);
}

}  // namespace
