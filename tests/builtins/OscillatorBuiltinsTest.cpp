/*
 * Compiles small programs that call the oscillator builtins (phase reset, sine phase, oscillator
 * frequency and sweep) for several device kinds, and compares the output with fixed expectations.
 * Each CodeCase goes through compileWith. It must compile with an empty report, contain its
 * records as one block, and declare exactly its nodes in order. Each RefusalCase must fail with
 * exactly its report. Targets come from the fixture's target helper, whose extra parameters pick
 * the AWG index, the core grouping and options. Each suite is instantiated over a value list, so a
 * new case is one more list entry.
 */
#include "BuiltinsFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// A call that compiles: the records it gives, in a row, and the nodes the
// program then declares.
struct CodeCase {
    // Source text handed to compileWith as is; several statements are separated by a newline, and
    // the report then names the later line the call sits on.
    std::string program;
    AWGCompilerConfig target;
    // Only these records must appear, consecutively; containsBlock accepts other records before
    // and after them, so it cannot show that a record is absent.
    std::vector<std::string> code;
    // Compared in order and by count, so an empty list means the program must declare no node at
    // all.
    std::vector<std::string> nodes;
};

// Lets gtest print a failing case as its program, device kind and AWG index instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const CodeCase& c)
{
    return out << c.program << " [" << awgDeviceTypeToString(c.target.deviceType) << " " << c.target.awgIndex << "]";
}

// A call that is refused, with the report of the compile.
struct RefusalCase {
    std::string program;
    AWGCompilerConfig target;
    // Compared whole and in order, so an extra warning beside the expected error also fails the
    // case.
    std::vector<std::string> report;
};

// Same printed form as for CodeCase, so both suites name a failing case alike.
std::ostream& operator<<(std::ostream& out, const RefusalCase& c)
{
    return out << c.program << " [" << awgDeviceTypeToString(c.target.deviceType) << " " << c.target.awgIndex << "]";
}

class OscillatorCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(OscillatorCode, EmitsTheStoresAndRecordsTheNode)
{
    const CodeCase& c = GetParam();
    const Outcome outcome = compileWith(c.program, c.target);
    // The report is printed on failure so the compiler's reason is visible; later checks are
    // skipped because they would only repeat it.
    ASSERT_TRUE(outcome.compiled) << ::testing::PrintToString(outcome.report);
    // A code case must not even warn; warning cases such as the fractional mask are tested
    // separately.
    EXPECT_THAT(outcome.report, IsEmpty());
    EXPECT_TRUE(containsBlock(outcome.records, c.code));
    EXPECT_THAT(outcome.nodes, ElementsAreArray(c.nodes));
}

class OscillatorRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(OscillatorRefusal, FailsTheCompile)
{
    const RefusalCase& c = GetParam();
    const Outcome outcome = compileWith(c.program, c.target);
    // A refusal is only checked for failure and report; no records or nodes are expected.
    EXPECT_FALSE(outcome.compiled);
    EXPECT_THAT(outcome.report, ElementsAreArray(c.report));
}

// Default VESKA target: AWG index 0 gets reset mask 1, and target(VESKA, 2) gets 4, one bit per
// index. With PARO, index 1 in groups of two gets 0xFF00 (65280), and index 0 in groups of four
// gets 0xFFFF. Index 8 in groups of one shifts the pattern past bit 31, so the mask is 0; index 7
// still leaves bits at the top and needs the two-instruction load. Indices 2147483647 and
// 1073741824 with grouping 2 also compile, with mask 0.
const AWGCompilerConfig kVeska = target(AwgDeviceType::VESKA);
// LUNDEA's default reset mask is 63 and is stored with no following store to 105. The refusals of
// 64 and -1 keep an explicit mask between 0 and 63. Its frequency map lists only oscillator 0 of
// each channel, so oscillator 1 declares no node.
const AWGCompilerConfig kLundea = target(AwgDeviceType::LUNDEA);
// LUNDEB cases end their reset and frequency code by loading a count into a fresh register and
// storing it to 105. The 100 MHz case spreads the increment over stores to 142 and 143, and the
// -1e9 sweep bounds load -32768 where the other pieces are zero.
const AWGCompilerConfig kLundeb = target(AwgDeviceType::LUNDEB);

// Node a VESKA reset declares; the LUNDE and MELKD reset cases declare none.
const std::string kResetNode = R"({"name":"OSCPHASERST","index":[],"size":1} 1)";

// Declared node for the sine generator index given. The index grows with the core, so callers pass
// the index the target's core and generator give.
std::string sinePhaseNode(int sine)
{
    return R"({"name":"SINEPHASE","index":[)" + std::to_string(sine) + R"(],"size":1} 2)";
}

// On VESKA the default mask selects the oscillators of the sequencer's own
// AWG cores; the reset is a direct node write followed by a wait.
INSTANTIATE_TEST_SUITE_P(
    PhaseReset, OscillatorCode,
    ::testing::Values(
        CodeCase{"resetOscPhase();", kVeska,
                 {"addi R1, R0, 1", "st R1, 23", "addi R1, R0, 136", "st R1, 22", "addi R2, R0, 5", "st R2, 105"},
                 {kResetNode}},
        CodeCase{"resetOscPhase();", target(AwgDeviceType::VESKA, 2), {"addi R1, R0, 4", "st R1, 23"}, {kResetNode}},
        CodeCase{"resetOscPhase(4);", target(AwgDeviceType::VESKA, 2), {"addi R1, R0, 4", "st R1, 23"}, {kResetNode}},
        CodeCase{"resetOscPhase();", target(AwgDeviceType::VESKA, 1, 2, {"PARO"}), {"addi R1, R0, 65280", "st R1, 23"},
                 {kResetNode}},
        CodeCase{"resetOscPhase(0x0100);", target(AwgDeviceType::VESKA, 1, 2, {"PARO"}),
                 {"addi R1, R0, 256", "st R1, 23"}, {kResetNode}},
        CodeCase{"resetOscPhase(0xFFFF);", target(AwgDeviceType::VESKA, 0, 4, {"PARO"}),
                 {"addi R1, R0, 65535", "st R1, 23"}, {kResetNode}},
        // The mask is the low 32 bits of the shifted pattern: an AWG index
        // beyond the device's cores selects no oscillator.
        CodeCase{"resetOscPhase();", target(AwgDeviceType::VESKA, 7, 1, {"PARO"}),
                 {"addi R1, R0, 0", "addiu R1, R1, 983040", "st R1, 23"}, {kResetNode}},
        CodeCase{"resetOscPhase();", target(AwgDeviceType::VESKA, 8, 1, {"PARO"}), {"addi R1, R0, 0", "st R1, 23"},
                 {kResetNode}},
        CodeCase{"resetOscPhase();", target(AwgDeviceType::VESKA, 2147483647), {"addi R1, R0, 0", "st R1, 23"},
                 {kResetNode}},
        CodeCase{"resetOscPhase();", target(AwgDeviceType::VESKA, 1073741824, 2), {"addi R1, R0, 0", "st R1, 23"},
                 {kResetNode}},
        CodeCase{"resetOscPhase();", target(AwgDeviceType::MELKD), {"addi R1, R0, 1", "st R1, 95", "st R0, 95"}, {}},
        CodeCase{"resetOscPhase();", kLundea, {"addi R1, R0, 63", "st R1, 122"}, {}},
        CodeCase{"resetOscPhase();", kLundeb, {"addi R1, R0, 255", "st R1, 120", "addi R2, R0, 3", "st R2, 105"}, {}},
        CodeCase{"resetOscPhase(0x81);", target(AwgDeviceType::LUNDEC_SG), {"addi R1, R0, 129", "st R1, 120"}, {}}));

// LUNDEB's reset ends with "st R2, 105". This test pins that LUNDEA's does not, which the block
// check in the suite cannot show.
TEST(OscillatorCode, LundeaWaitsNothingAfterAPhaseReset)
{
    const Outcome outcome = compileWith("resetOscPhase();", kLundea);
    ASSERT_TRUE(outcome.compiled);
    EXPECT_THAT(outcome.records, Not(Contains("st R2, 105")));
}

// The VESKA reset is a node write, with its warning for a mask that is no integer.
TEST(OscillatorCode, AFractionalMaskWarnsAndIsTruncated)
{
    // A fractional mask is accepted with a warning instead of refused, unlike a var mask, which
    // fails.
    const Outcome outcome = compileWith("resetOscPhase(1.5);", kVeska);
    ASSERT_TRUE(outcome.compiled);
    EXPECT_THAT(outcome.report, ElementsAreArray({"W 1: node 'oscs/phasereset' requires an integer value, therefore "
                                                  "the double precision is lost"}));
    // 1.5 is stored as 1, the truncated value.
    EXPECT_TRUE(containsBlock(outcome.records, {"addi R1, R0, 1", "st R1, 23"}));
}

// Phases scale linearly: 90 degrees gives 512 in the second instruction and 180 gives 1024. -90
// gives 1048064, which is 1048576 − 512, and 540 gives 1047552, which is 1048576 − 1024, the same
// word as -180. The node indices fit first core × 2 + generator: index 1 alone, generator 1, gives
// 3, and index 1 in groups of two gives 5. setSinePhase stores to 112 plus the generator;
// incrementSinePhase on generator 0 stores to 114.
INSTANTIATE_TEST_SUITE_P(
    SinePhases, OscillatorCode,
    ::testing::Values(
        CodeCase{"setSinePhase(1, 90);", target(AwgDeviceType::VESKA, 1),
                 {"addi R1, R0, 0", "addiu R1, R1, 512", "st R1, 113"}, {sinePhaseNode(3)}},
        CodeCase{"incrementSinePhase(0, 180);", kVeska, {"addi R1, R0, 0", "addiu R1, R1, 1024", "st R1, 114"},
                 {sinePhaseNode(0)}},
        // The index is truncated; 10 degrees fits one addi.
        CodeCase{"setSinePhase(0.5, 10);", kVeska, {"addi R1, R0, 233017", "st R1, 112"}, {sinePhaseNode(0)}},
        CodeCase{"setSinePhase(0, -90);", kVeska, {"addi R1, R0, 0", "addiu R1, R1, 1048064", "st R1, 112"},
                 {sinePhaseNode(0)}},
        // 540 degrees: bit 22 of the product is set, so the word is sign-extended.
        CodeCase{"setSinePhase(0, 540);", kVeska, {"addi R1, R0, 0", "addiu R1, R1, 1047552", "st R1, 112"},
                 {sinePhaseNode(0)}},
        CodeCase{"setSinePhase(1, 0);", target(AwgDeviceType::VESKA, 1, 2), {"addi R1, R0, 0", "st R1, 113"},
                 {sinePhaseNode(5)}},
        // Sine generators beyond the map's are not declared; the store stays.
        CodeCase{"setSinePhase(1, 90);", target(AwgDeviceType::VESKA, 2147483647),
                 {"addi R1, R0, 0", "addiu R1, R1, 512", "st R1, 113"}, {}},
        CodeCase{"setSinePhase(90);", target(AwgDeviceType::LUNDEB, 3), {"addi R1, R0, 0", "addiu R1, R1, 512", "st R1, 112"},
                 {R"({"name":"SGSINEPHASE","index":[3,0],"size":1} 2)"}},
        CodeCase{"incrementSinePhase(45);", target(AwgDeviceType::LUNDEC_SG),
                 {"addi R1, R0, 0", "addiu R1, R1, 256", "st R1, 114"},
                 {R"({"name":"SGSINEPHASE","index":[0,0],"size":1} 2)"}}));

// LUNDEB's sample rate is 2e9: 100 MHz is the increment 0xCCCCCCCCCCC.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, OscillatorCode,
    ::testing::Values(
        CodeCase{"setOscFreq(2, 100e6);", kLundeb,
                 {"addi R1, R0, 0", "st R1, 141", "addi R2, R0, 3276", "addiu R2, R2, 838860", "st R2, 142",
                  "addi R2, R0, 3276", "st R2, 143", "addi R3, R0, 2", "st R3, 140", "addi R4, R0, 10", "st R4, 105"},
                 {R"({"name":"SGOSCFREQ","index":[0,2],"size":2} 2)"}},
        CodeCase{"setOscFreq(2.5, 0);", target(AwgDeviceType::LUNDEB, 5), {"addi R3, R0, 2", "st R3, 140"},
                 {R"({"name":"SGOSCFREQ","index":[5,2],"size":2} 2)"}},
        CodeCase{"setOscFreq(0, 0);", target(AwgDeviceType::LUNDEA, 1), {"addi R3, R0, 0", "st R3, 140"},
                 {R"({"name":"QAOSCFREQ","index":[1,0],"size":2} 2)"}},
        // The LUNDEA map lists only oscillator 0 of each channel.
        CodeCase{"setOscFreq(1, 0);", kLundea, {"addi R3, R0, 1", "st R3, 140"}, {}},
        CodeCase{"configFreqSweep(0, -1e9, -1e9);", kLundeb,
                 {"addi R1, R0, 0", "st R1, 142", "addi R1, R0, -32768", "st R1, 143", "addi R2, R0, 0", "st R2, 144",
                  "addi R2, R0, -32768", "st R2, 145", "addi R3, R0, 0", "st R3, 140", "addi R4, R0, 10",
                  "st R4, 105"},
                 {R"({"name":"SGOSCFREQ","index":[0,0],"size":2} 2)"}},
        CodeCase{"configFreqSweep(0, 1e9, 0);", kLundea, {"addi R3, R0, 0", "st R3, 140"}, {}},
        CodeCase{"setSweepStep(1, 3);", kLundeb,
                 {"addi R1, R0, 3", "st R1, 141", "addi R2, R0, 1", "st R2, 140", "addi R3, R0, 10", "st R3, 105"},
                 {R"({"name":"SGOSCFREQ","index":[0,1],"size":2} 2)"}},
        CodeCase{"var v = 2;\nsetSweepStep(0, v);", kLundea, {"st R1, 141", "addi R2, R0, 0", "st R2, 140"},
                 {R"({"name":"QAOSCFREQ","index":[0,0],"size":2} 2)"}},
        // The result is the register that holds the oscillator index.
        CodeCase{"var x = setSweepStep(1, 3);\nsetDIO(x);", kLundeb,
                 {"addi R3, R0, 1", "st R3, 140", "addi R4, R0, 10", "st R4, 105", "addi R1, R3, 0", "st R1, 32"},
                 {R"({"name":"SGOSCFREQ","index":[0,1],"size":2} 2)"}}));

// 1e308 * 10 overflows to infinity, and infinity minus infinity is NaN in IEEE doubles, so nan
// holds NaN without a literal. As the leading line it puts each call on the program's second line,
// hence the E 2 reports.
const std::string kNaN = "const nan = 1e308 * 10 - 1e308 * 10;\n";

// Argument positions in reports count from 0, so setOscFreq's oscillator is argument 0 and its
// frequency 1. VESKA accepts only masks within the target's own bits: 4 at index 2 passes, while 1
// and 16 fail, as does 0 at index 4. MELKD takes no argument and MELKA no reset at all. setOscFreq
// on LUNDEB accepts 2.5 as oscillator 2 but refuses -0.5 and 7.5; on LUNDEA it refuses 6.
// setSweepStep's step may be a var, but not a string or a wave.
INSTANTIATE_TEST_SUITE_P(
    Refusals, OscillatorRefusal,
    ::testing::Values(
        RefusalCase{"resetOscPhase(1);", target(AwgDeviceType::VESKA, 2), {"E 1: invalid resetOscPhase argument"}},
        RefusalCase{"resetOscPhase(16);", target(AwgDeviceType::VESKA, 2), {"E 1: invalid resetOscPhase argument"}},
        RefusalCase{"resetOscPhase(0);", target(AwgDeviceType::VESKA, 4), {"E 1: invalid resetOscPhase argument"}},
        RefusalCase{"resetOscPhase(0x0080);", target(AwgDeviceType::VESKA, 1, 2, {"PARO"}),
                    {"E 1: invalid resetOscPhase argument"}},
        RefusalCase{"resetOscPhase(0x10000);", target(AwgDeviceType::VESKA, 0, 4, {"PARO"}),
                    {"E 1: invalid resetOscPhase argument"}},
        RefusalCase{"resetOscPhase(1, 2);", kVeska, {"E 1: resetOscPhase expects a single const argument"}},
        RefusalCase{"resetOscPhase(1, 2);", kLundea, {"E 1: resetOscPhase expects a single const argument"}},
        RefusalCase{"resetOscPhase(1, 2);", kLundeb, {"E 1: resetOscPhase expects a single const argument"}},
        RefusalCase{"var v = 1;\nresetOscPhase(v);", kVeska,
                    {"E 2: function 'resetOscPhase' expects (const) as argument"}},
        RefusalCase{"resetOscPhase(1);", target(AwgDeviceType::MELKD),
                    {"E 1: function 'resetOscPhase' expects no arguments"}},
        RefusalCase{"resetOscPhase(64);", kLundea, {"E 1: invalid resetOscPhase argument"}},
        RefusalCase{"resetOscPhase(-1);", kLundea, {"E 1: invalid resetOscPhase argument"}},
        RefusalCase{"resetOscPhase();", target(AwgDeviceType::MELKA),
                    {"E 1: function 'resetOscPhase' not supported on MELKA devices"}},

        RefusalCase{"setSinePhase(2, 0);", kVeska, {"E 1: setSinePhase expects a sine generator index of 0 or 1"}},
        RefusalCase{"setSinePhase(1);", kVeska, {"E 1: setSinePhase expects two const arguments"}},
        RefusalCase{"var v = 1;\nincrementSinePhase(0, v);", kVeska,
                    {"E 2: function 'incrementSinePhase' expects (const) as argument"}},
        RefusalCase{"setSinePhase(0, 90);", kLundeb, {"E 1: setSinePhase expects one const argument"}},
        RefusalCase{"incrementSinePhase(90);", kLundea,
                    {"E 1: function 'incrementSinePhase' not supported on LUNDEA devices"}},

        RefusalCase{"setOscFreq(6, 1e6);", kLundea, {"E 1: invalid value for argument 0 of function setOscFreq"}},
        RefusalCase{"setOscFreq(-0.5, 1e6);", kLundeb, {"E 1: invalid value for argument 0 of function setOscFreq"}},
        RefusalCase{"setOscFreq(7.5, 1e6);", kLundeb, {"E 1: invalid value for argument 0 of function setOscFreq"}},
        RefusalCase{"setOscFreq(1);", kLundeb, {"E 1: function 'setOscFreq' expects 2 arguments, 1 arguments given"}},
        RefusalCase{"var v = 1;\nsetOscFreq(v, 1e6);", kLundeb,
                    {"E 2: function 'setOscFreq' expects (const, const) as arguments"}},
        RefusalCase{"setOscFreq(0, 1e6);", kVeska, {"E 1: function 'setOscFreq' not supported on VESKA devices"}},
        RefusalCase{"configFreqSweep(0, 2e9, 1);", kLundeb,
                    {"E 1: invalid value for argument 1 of function configFreqSweep"}},
        RefusalCase{"configFreqSweep(0, 1, -2e9);", kLundeb,
                    {"E 1: invalid value for argument 2 of function configFreqSweep"}},
        RefusalCase{"configFreqSweep(8, 1, 1);", kLundeb,
                    {"E 1: invalid value for argument 0 of function configFreqSweep"}},
        RefusalCase{"configFreqSweep(0, 1);", kLundeb,
                    {"E 1: function 'configFreqSweep' expects 3 arguments, 2 arguments given"}},
        RefusalCase{"var v = 1;\nconfigFreqSweep(0, v, 1);", kLundeb,
                    {"E 2: function 'configFreqSweep' expects (const, const, const) as arguments"}},
        RefusalCase{"setSweepStep(0, -1);", kLundeb, {"E 1: invalid value for argument 1 of function setSweepStep"}},
        RefusalCase{"var v = 1;\nsetSweepStep(v, 1);", kLundeb,
                    {"E 2: function 'setSweepStep' expects (const, var) as arguments"}},
        // A step that is no number would leave the sweep without one.
        RefusalCase{"setSweepStep(0, \"a\");", kLundeb, {"E 1: function 'setSweepStep' expects (const, var) as arguments"}},
        RefusalCase{"wave w = ones(32);\nsetSweepStep(0, w);", kLundeb,
                    {"E 2: function 'setSweepStep' expects (const, var) as arguments"}},
        RefusalCase{"setSweepStep(0);", kLundeb,
                    {"E 1: function 'setSweepStep' expects 2 arguments, 1 arguments given"}},

        // Not a number fails every comparison; it is refused all the same.
        RefusalCase{kNaN + "setOscFreq(nan, 1e6);", kLundeb,
                    {"E 2: invalid value for argument 0 of function setOscFreq"}},
        RefusalCase{kNaN + "setOscFreq(0, nan);", kLundeb, {"E 2: invalid value for argument 1 of function setOscFreq"}},
        RefusalCase{kNaN + "configFreqSweep(0, nan, 1);", kLundeb,
                    {"E 2: invalid value for argument 1 of function configFreqSweep"}},
        RefusalCase{kNaN + "configFreqSweep(0, 1, nan);", kLundeb,
                    {"E 2: invalid value for argument 2 of function configFreqSweep"}},
        RefusalCase{kNaN + "setSweepStep(nan, 1);", kLundeb,
                    {"E 2: invalid value for argument 0 of function setSweepStep"}},
        RefusalCase{kNaN + "setSweepStep(0, nan);", kLundeb,
                    {"E 2: invalid value for argument 1 of function setSweepStep"}}));

}  // namespace
