/*
 * Runs playHold and playZero both as direct calls through PlayHarness and as full compiles that
 * have to fail with an exact report. A direct call on a constant length returns a void result
 * whose one command links to a dummy play node. The node's length is raised to the kind's minimum
 * and granularity, with a warning for each change, while a var length leaves length 0 and sets
 * lengthReg instead.
 */
#include "BuiltinCodeCases.hpp"
#include "PlayFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::playtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The one play node a call left linked to its void result.
std::shared_ptr<Node> playNodeOf(const EvalResultsHandle& result)
{
    // Each check below reports its own failure, so a wrong result shows every mismatch at once.
    EXPECT_EQ(result->getVarType(), VarType::eVOID);
    EXPECT_EQ(result->code.size(), 1u);
    EXPECT_TRUE(result->node);
    return result->node;
}

// A hold play is a dummy wave on no channel, with suppress 0x3FFF and rate -1 when no rate is
// given. A constant length takes R0 as its length register.
TEST(PlayHold, PlaysNoWaveWithHoldSet)
{
    PlayHarness veska(AwgDeviceType::VESKA);
    const auto node = playNodeOf(veska.call("playHold", {number(32)}));
    EXPECT_TRUE(node->config.hold);
    EXPECT_TRUE(node->config.dummy);
    EXPECT_EQ(node->config.channelMask, 0u);
    EXPECT_EQ(node->config.suppress, 0x3FFFu);
    EXPECT_EQ(node->config.rate, -1);
    EXPECT_EQ(node->length, 32);
    EXPECT_EQ(node->lengthReg, kR0);
    EXPECT_THAT(veska.warnings, IsEmpty());
}

// VESKA has a 32-sample minimum and 16-sample steps: 10 goes up to 32, and 40 goes up to 48, the
// next multiple of 16. Each adjustment adds its own warning, in call order.
TEST(PlayHold, LengthIsBroughtToMinimumAndGranularity)
{
    PlayHarness veska(AwgDeviceType::VESKA);
    EXPECT_EQ(playNodeOf(veska.call("playHold", {number(10)}))->length, 32);
    EXPECT_EQ(playNodeOf(veska.call("playHold", {number(40)}))->length, 48);
    EXPECT_THAT(veska.warnings,
                ElementsAre("play length 10 is below minimum of 32 samples, will be extended",
                            "play length 40 is not aligned to 16 samples and will be extended to 48 samples"));
}

// A runtime var leaves length at 0 and moves the length into register 7. A second constant
// argument sets the rate, here 4.
TEST(PlayHold, VarLengthAndRate)
{
    PlayHarness lundeb(AwgDeviceType::LUNDEB);
    const auto node = playNodeOf(lundeb.call("playHold", {runtimeVar()}));
    EXPECT_EQ(node->length, 0);
    EXPECT_EQ(node->lengthReg, AsmRegister(7));
    EXPECT_EQ(playNodeOf(lundeb.call("playHold", {number(32), number(4)}))->config.rate, 4);
    EXPECT_THAT(lundeb.warnings, IsEmpty());
}

TEST(PlayZero, PlaysNoWaveWithoutHold)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    const auto node = playNodeOf(melka.call("playZero", {number(64)}));
    EXPECT_FALSE(node->config.hold);
    EXPECT_TRUE(node->config.dummy);
    EXPECT_EQ(node->length, 64);
    // Raised to the minimum of 16, already a multiple of 8.
    EXPECT_EQ(playNodeOf(melka.call("playZero", {number(10)}))->length, 16);
    EXPECT_THAT(melka.warnings, ElementsAre("play length 10 is below minimum of 16 samples, will be extended"));

    PlayHarness melkd(AwgDeviceType::MELKD);
    // On MELKD a runtime-var length for playZero also ends up in register 7.
    EXPECT_EQ(playNodeOf(melkd.call("playZero", {runtimeVar()}))->lengthReg, AsmRegister(7));
}

TEST(PlayZero, AParameterLengthGivesNoCode)
{
    PlayHarness veska(AwgDeviceType::VESKA);
    // A length that is a parameter gives neither code nor a node, for either function.
    for (const char* name : {"playZero", "playHold"}) {
        const auto result = veska.call(name, {parameter(VarType::eCONST)});
        EXPECT_TRUE(result->code.empty()) << name;
        EXPECT_FALSE(result->node) << name;
    }
}

class HoldAndZeroRefusals : public ::testing::TestWithParam<builtinstest::ReportCase> {};

TEST_P(HoldAndZeroRefusals, Report)
{
    const builtinstest::ReportCase& c = GetParam();
    // compileFor compiles the whole program for the kind, and the report has to match line for
    // line, in order.
    const builtinstest::Outcome outcome = builtinstest::compileFor(c.program, c.kind);
    EXPECT_FALSE(outcome.compiled);
    EXPECT_THAT(outcome.report, ::testing::ElementsAreArray(c.report));
}

// playZero's length has to be below 131072 on both MELKA and MELKD, so 131072 itself is refused.
// In a compiled program a var is refused as playZero's length and as its rate, and the rate
// message names that case.
INSTANTIATE_TEST_SUITE_P(
    Messages, HoldAndZeroRefusals,
    ::testing::Values(
        builtinstest::ReportCase{"playHold();", AwgDeviceType::VESKA,
                                 {"E 1: function 'playHold' expects at least 1 argument(s), 0 arguments given"}},
        builtinstest::ReportCase{"playHold(32, 4, 5);", AwgDeviceType::VESKA,
                                 {"E 1: function 'playHold' expects 2 or fewer argument(s), 3 arguments given"}},
        builtinstest::ReportCase{"playHold(32);", AwgDeviceType::MELKD,
                                 {"E 1: function 'playHold' not supported on MELKD devices"}},
        builtinstest::ReportCase{"playZero(200000);", AwgDeviceType::MELKA,
                                 {"E 1: function 'playZero' expects argument 1 to be less than 131072"}},
        builtinstest::ReportCase{"playZero(131072);", AwgDeviceType::MELKD,
                                 {"E 1: function 'playZero' expects argument 1 to be less than 131072"}},
        builtinstest::ReportCase{"var n = 64;\nplayZero(n);", AwgDeviceType::MELKA,
                                 {"E 2: playZero can't be called with var arguments"}},
        builtinstest::ReportCase{"var r = 1;\nplayZero(64, r);", AwgDeviceType::LUNDEB,
                                 {"E 2: playZero sample rate can only be described with a const, not with a var"}}));

}  // namespace
