/*
 * Checks the user-register, sweeper-length, DIO and counter built-ins by compiling programs for a
 * chosen compiler configuration. Accepted programs go through RegisterCode, which requires a
 * successful compile and an exact warning report. It then looks for the expected records as one
 * consecutive run among all records and compares the declared nodes in order. Refused programs go
 * through RegisterRefusal, which needs the compile to fail with exactly the listed report. A final
 * test checks the external-triggering mode each program leaves behind, including DIO calls that
 * are refused.
 */
#include "BuiltinsFixture.hpp"

#include "builtins/CustomFunctions.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// A call that compiles: the records it gives, in a row, the report (its
// warnings) and the nodes the program then declares.
struct CodeCase {
    std::string program;
    // A whole compiler config rather than a kind, so a case can change settings beyond the kind
    // through target's extra arguments.
    AWGCompilerConfig target;
    // Must appear as one consecutive run somewhere in the output, so a case may list only the
    // records that matter to it.
    std::vector<std::string> code;
    // Compared exactly and in order, so the empty default demands a compile with no warnings at
    // all.
    std::vector<std::string> report = {};
    // Each entry is one declared node as text, a JSON object followed by a number; an empty list
    // means the program must declare none, as setDIO on LUNDEB and MELKD.
    std::vector<std::string> nodes = {};
};

// Gives googletest a readable parameter print, the program followed by its kind, such as
// "setDIO(5); [MELKA]".
std::ostream& operator<<(std::ostream& out, const CodeCase& c)
{
    return out << c.program << " [" << awgDeviceTypeToString(c.target.deviceType) << "]";
}

class RegisterCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(RegisterCode, EmitsTheLoadsAndStores)
{
    const CodeCase& c = GetParam();
    // compileWith takes the full config, where RegisterRefusal's compileFor takes only a device
    // kind.
    const Outcome outcome = compileWith(c.program, c.target);
    // Stops the case here so the later checks never run on a failed compile; the printed report
    // shows why it failed.
    ASSERT_TRUE(outcome.compiled) << ::testing::PrintToString(outcome.report);
    EXPECT_THAT(outcome.report, ElementsAreArray(c.report));
    // A block search rather than equality: records before and after the expected run are ignored.
    EXPECT_TRUE(containsBlock(outcome.records, c.code));
    EXPECT_THAT(outcome.nodes, ElementsAreArray(c.nodes));
}

class RegisterRefusal : public ::testing::TestWithParam<ReportCase> {};

TEST_P(RegisterRefusal, FailsTheCompile)
{
    const ReportCase& c = GetParam();
    const Outcome outcome = compileFor(c.program, c.kind);
    // A refusal must fail the compile and not just add errors to an otherwise compiled program.
    EXPECT_FALSE(outcome.compiled);
    EXPECT_THAT(outcome.report, ElementsAreArray(c.report));
}

// Only the kind is set, with target's other settings at their defaults. The register numbers in
// the expected records move with what the program already holds: with var x in R1, VESKA's write
// request uses R2 and the read-back uses R3. A getUserReg result lands in R2, or in R3 inside a
// function body. setUser and getUser still compile but add a deprecation warning.
const AWGCompilerConfig kMelka = target(AwgDeviceType::MELKA);
const AWGCompilerConfig kVeska = target(AwgDeviceType::VESKA);

// After the value, the write request (code 11, register number) and a trap;
// VESKA reads register 0 back before the trap.
INSTANTIATE_TEST_SUITE_P(
    UserRegisters, RegisterCode,
    ::testing::Values(
        CodeCase{"setUserReg(3, 7);", kMelka,
                 {"addi R1, R0, 7", "st R1, 3", "addi R1, R0, 11", "st R1, 16", "addi R1, R0, 3", "st R1, 17", "trap"}},
        CodeCase{"var x = 5;\nsetUserReg(0, x);", kVeska,
                 {"st R1, 0", "addi R2, R0, 11", "st R2, 16", "addi R2, R0, 0", "st R2, 17", "ld R3, 0", "st R3, 0",
                  "trap"}},
        CodeCase{"setUserReg(1023, 1);", kMelka, {"addi R1, R0, 1", "st R1, 1023"}},
        CodeCase{"setUser(2, 1);", kMelka, {"addi R1, R0, 1", "st R1, 2", "addi R1, R0, 11"},
                 {"W 1: function 'setUser' is deprecated, please use 'setUserReg'"}},
        CodeCase{"setUserReg(1, 2);", target(AwgDeviceType::VESKA, 0, 2), {"ld R2, 0", "st R2, 0", "trap", "st R0, 110"}},
        CodeCase{"var r = getUserReg(15);", kMelka, {"ld R2, 15"}},
        CodeCase{"var r = getUserReg(1023);", kMelka, {"ld R2, 1023"}},
        // The instrument needs cycles after a read on VESKA.
        CodeCase{"var r = getUserReg(2);", kVeska, {"ld R2, 2", "addi R3, R0, 1165", "st R3, 105"}},
        CodeCase{"var r = getUserReg(0);", target(AwgDeviceType::VESKA, 0, 2), {"st R3, 105", "st R0, 110"}},
        // On MELKA the sync is a placeholder that the planner expands.
        CodeCase{"var r = getUserReg(0);", target(AwgDeviceType::MELKA, 0, 2),
                 {"ld R2, 0", "addi R3, R0, 0", "addiu R3, R3, 1024", "addi R4, R0, 1", "st R4, 68"}},
        CodeCase{"var r = getUser(4);", target(AwgDeviceType::LUNDEB), {"ld R2, 4"},
                 {"W 1: function 'getUser' is deprecated, please use 'getUserReg'"}},
        CodeCase{"var r = getSweeperLength(1);", kMelka, {"ld R2, 35"}},
        CodeCase{"var r = getSweeperLength(1);", target(AwgDeviceType::MELKD), {"ld R2, 35"}},
        // A parameter without value passes the checks; the call gives the code.
        CodeCase{"void f(const k) { var c = getUserReg(k); }\nf(7);", kMelka, {"ld R3, 7"}}));

// setDIO declares a node only on MELKA, by direct address, and on VESKA, by name and index. Two
// setDIO calls on VESKA still declare it once. getCnt loads 100 plus the counter, so counter 1
// gives 101, also when the counter comes through a const parameter. getDIOTriggered reads 96 on
// MELKD and 104 on LUNDEA.
INSTANTIATE_TEST_SUITE_P(
    DioAndCounters, RegisterCode,
    ::testing::Values(
        // A constant always takes both halves of the 32-bit load.
        CodeCase{"setDIO(5);", kMelka, {"addi R1, R0, 5", "addiu R1, R1, 0", "st R1, 32"}, {},
                 {R"({"directAddress":7180,"size":1} 2)"}},
        CodeCase{"var x = 3;\nsetDIO(x);\nsetDIO(x + 1);", kVeska, {"st R1, 32"}, {},
                 {R"({"name":"DIOOUTPUT","index":[0],"size":1} 2)"}},
        // The LUNDEB and MELKD maps lack the DIO node: nothing is declared.
        CodeCase{"setDIO(1);", target(AwgDeviceType::LUNDEB), {"st R1, 32"}},
        CodeCase{"setDIO(1);", target(AwgDeviceType::MELKD), {"st R1, 32"}},
        CodeCase{"var d = getDIO();", kMelka, {"ld R2, 32"}},
        CodeCase{"setDIO(1);\nvar d = getDIO();", kVeska, {"ld R3, 32"}, {}, {R"({"name":"DIOOUTPUT","index":[0],"size":1} 2)"}},
        CodeCase{"var d = getDIOTriggered();", target(AwgDeviceType::MELKD), {"ld R2, 96"}},
        CodeCase{"var d = getDIOTriggered();", target(AwgDeviceType::LUNDEA), {"ld R2, 104"}},
        CodeCase{"var c = getCnt(1);", kVeska, {"ld R2, 101"}},
        CodeCase{"var c = getCnt(0);", kVeska, {"ld R2, 100"}},
        CodeCase{"void f(const k) { var c = getCnt(k); }\nf(1);", kVeska, {"ld R3, 101"}}));

// The accepted register cases reach 1023, while 1024 and -1 are refused for both setUserReg and
// getUserReg. The register must be a const, and setUserReg's value may be a var. getSweeperLength
// accepts only 1 and getCnt only 0 or 1. A DIO call after waitTandemTrigger is refused at the DIO
// call's own line.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RegisterRefusal,
    ::testing::Values(
        ReportCase{"setUserReg(1024, 1);", AwgDeviceType::MELKA,
                   {"E 1: setUserReg register must be in the range of 0 to 15"}},
        ReportCase{"setUserReg(-1, 1);", AwgDeviceType::MELKA,
                   {"E 1: setUserReg register must be in the range of 0 to 15"}},
        ReportCase{"setUserReg(1);", AwgDeviceType::VESKA, {"E 1: setUserReg expects exactly two arguments"}},
        ReportCase{"var x = 1;\nsetUserReg(x, 1);", AwgDeviceType::VESKA,
                   {"E 2: setUserReg expects a const as first argument"}},
        ReportCase{"setUserReg(1, \"a\");", AwgDeviceType::VESKA,
                   {"E 1: setUserReg expects a var or const as second argument"}},
        ReportCase{"var r = getUserReg(1024);", AwgDeviceType::MELKA,
                   {"E 1: getUserReg register arguments must be in the range of 0 to 15"}},
        ReportCase{"var r = getUserReg(-1);", AwgDeviceType::MELKA,
                   {"E 1: getUserReg register arguments must be in the range of 0 to 15"}},
        ReportCase{"var r = getUserReg();", AwgDeviceType::MELKA, {"E 1: getUserReg expects exactly one const argument"}},
        ReportCase{"var x = 1;\nvar r = getUserReg(x);", AwgDeviceType::MELKA,
                   {"E 2: function 'getUserReg' expects (const) as argument"}},
        ReportCase{"var r = getSweeperLength();", AwgDeviceType::MELKA,
                   {"E 1: getSweeperLength expects zero arguments or a single const argument"}},
        ReportCase{"var r = getSweeperLength(2);", AwgDeviceType::MELKA, {"E 1: getSweeperLength argument must be 1"}},
        ReportCase{"var x = 1;\nvar r = getSweeperLength(x);", AwgDeviceType::MELKA,
                   {"E 2: function 'getSweeperLength' expects (const) as argument"}},
        ReportCase{"var r = getSweeperLength(1);", AwgDeviceType::LUNDEA,
                   {"E 1: function 'getSweeperLength' not supported on LUNDEA devices"}},

        ReportCase{"setDIO();", AwgDeviceType::MELKA,
                   {"E 1: function 'setDIO' expects a single const, cvar or var argument"}},
        ReportCase{"setDIO(\"a\");", AwgDeviceType::MELKA,
                   {"E 1: function 'setDIO' expects a single const, cvar or var argument"}},
        ReportCase{"var d = getDIO(1);", AwgDeviceType::MELKA, {"E 1: function 'getDIO' expects no arguments"}},
        ReportCase{"var d = getDIOTriggered(1);", AwgDeviceType::VESKA,
                   {"E 1: function 'getDIOTriggered' expects no arguments"}},

        ReportCase{"waitTandemTrigger();\nvar d = getDIO();", AwgDeviceType::VESKA,
                   {"E 2: DIO and Tandem external triggering can't be mixed in the same program"}},
        ReportCase{"waitTandemTrigger();\nsetDIO(1);", AwgDeviceType::LUNDEB,
                   {"E 2: DIO and Tandem external triggering can't be mixed in the same program"}},

        ReportCase{"var c = getCnt(2);", AwgDeviceType::VESKA, {"E 1: getCnt counter argument must be either 0 or 1"}},
        ReportCase{"var c = getCnt(-1);", AwgDeviceType::VESKA, {"E 1: getCnt counter argument must be either 0 or 1"}},
        ReportCase{"var c = getCnt(0);", AwgDeviceType::MELKA, {"E 1: function 'getCnt' not supported on MELKA devices"}},
        ReportCase{"var x = 0;\nvar c = getCnt(x);", AwgDeviceType::VESKA,
                   {"E 2: function 'getCnt' expects (const) as argument"}},
        ReportCase{"var c = getCnt();", AwgDeviceType::VESKA,
                   {"E 1: function 'getCnt' expects a single const, cvar or var argument"}}));

// Every DIO built-in takes DIO triggering first, so a refused call still
// marks the program.
TEST(RegisterCode, DioBuiltinsClaimDioTriggeringEvenWhenRefused)
{
    // Two of these programs are refused, getDIO with an argument and getDIOTriggered with one, yet
    // the mark is still expected.
    for (const char* program : {"setDIO(1);", "var d = getDIO();", "var d = getDIO(1);", "var d = getDIOTriggered(2);"}) {
        // Streaming the program labels a failure with the call whose mark was wrong.
        EXPECT_EQ(compileFor(program, AwgDeviceType::MELKA).externalTriggering, CustomFunctions::kDioTriggering)
            << program;
    }
    // A non-DIO call leaves kNoExternalTriggering, which shows that the mark above comes from the
    // DIO calls themselves.
    EXPECT_EQ(compileFor("setUserReg(1, 1);", AwgDeviceType::MELKA).externalTriggering,
              CustomFunctions::kNoExternalTriggering);
}

}  // namespace
