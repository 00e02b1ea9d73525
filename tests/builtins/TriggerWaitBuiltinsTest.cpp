/*
 * Checks what each trigger-wait builtin compiles to, per device kind. The CodeCase tables give
 * expectCode a program, a kind, and either the expected instructions or the expected report lines,
 * written 'E <line>: message' or 'W <line>: message'. On MELKA and MELKD most waits load a mask
 * and a state into registers for wtrig, while on VESKA and the LUNDE kinds they store R0 to a
 * fixed address. Two direct calls on the builtin table check the grouped-channel refusal, and
 * check that a refused DIO wait still records DIO triggering.
 */
#include "BuiltinCodeCases.hpp"
#include "DirectBuiltins.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;

namespace {

const std::vector<std::string> kNone = {};
// AWG_MAP_TRIGGER (bit 28) in R1, waited for until set.
const std::vector<std::string> kMapTriggerWait = {"addi R1, R0, 0", "addiu R1, R1, 65536", "wtrig R1, R1"};

class TriggerWaits : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TriggerWaits, GiveTheirCodeOrRefusal)
{
    expectCode(GetParam());
}

// waitTrigger(4, 0) shows the general form: mask 4 in R1 and state 0 in R2. When the state equals
// the mask, the one register serves both. waitAnaTrigger loads its index, 1 or 2, as the mask,
// turns state 1 into that same mask and turns false into 0. A var state or a missing state is
// refused.
INSTANTIATE_TEST_SUITE_P(
    MaskAndState, TriggerWaits,
    ::testing::Values(
        // A state equal to the mask needs no second register.
        CodeCase{"waitTrigger(4, 4);", AwgDeviceType::MELKA, {"addi R1, R0, 4", "wtrig R1, R1"}},
        CodeCase{"waitTrigger(4, 0);", AwgDeviceType::MELKD, {"addi R1, R0, 4", "addi R2, R0, 0", "wtrig R1, R2"}},
        CodeCase{"waitTrigger(4);", AwgDeviceType::MELKA, {},
                 {"E 1: function 'waitTrigger' expects (const, const) as arguments"}},
        CodeCase{"var v = 1;\nwaitTrigger(4, v);", AwgDeviceType::MELKA, {},
                 {"E 2: function 'waitTrigger' expects (const, const) as arguments"}},
        CodeCase{"waitTrigger(4, 4);", AwgDeviceType::VESKA, {},
                 {"E 1: function 'waitTrigger' not supported on VESKA devices"}},
        CodeCase{"waitAnaTrigger(2, 1);", AwgDeviceType::MELKA, {"addi R1, R0, 2", "addi R2, R0, 2", "wtrig R1, R2"}},
        CodeCase{"waitAnaTrigger(1, false);", AwgDeviceType::MELKD,
                 {"addi R1, R0, 1", "addi R2, R0, 0", "wtrig R1, R2"}},
        CodeCase{"waitAnaTrigger(3, 1);", AwgDeviceType::MELKA, {}, {"E 1: 'waitAnaTrigger' index must be 1 or 2"}},
        CodeCase{"void f(const k) {\n  waitAnaTrigger(k, 1);\n}\nf(1);\n", AwgDeviceType::MELKA,
                 {"addi R1, R0, 1", "addi R2, R0, 1", "wtrig R1, R2", "ret0:"}}));

// There are two shapes. LUNDEA, LUNDEB and VESKA take the index alone and store R0 to 66 or 67.
// MELKA and MELKD take index and state, use mask 4 for index 1 and mask 8 for index 2, and pass
// state 0 as R0. A bad index given through a const parameter is reported once f(3) supplies it, as
// E 2, inside f. Each good call inside f is followed by the ret0: label.
INSTANTIATE_TEST_SUITE_P(
    DigitalInputs, TriggerWaits,
    ::testing::Values(
        CodeCase{"waitDigTrigger(1);", AwgDeviceType::LUNDEB, {"st R0, 66"}},
        CodeCase{"waitDigTrigger(2);", AwgDeviceType::VESKA, {"st R0, 67"}},
        CodeCase{"waitDigTrigger(1, 1);", AwgDeviceType::LUNDEB, {},
                 {"E 1: function 'waitDigTrigger' expects (const) as argument"}},
        CodeCase{"waitDigTrigger(3);", AwgDeviceType::LUNDEA, {},
                 {"E 1: 'waitDigTrigger' index must be either 1 or 2"}},
        CodeCase{"waitDigTrigger(1);", AwgDeviceType::MELKA, {},
                 {"E 1: function 'waitDigTrigger' expects (const, const) as arguments"}},
        CodeCase{"waitDigTrigger(2, 1);", AwgDeviceType::MELKA, {"addi R1, R0, 8", "wtrig R1, R1"}},
        // State 0: wait until the input is clear.
        CodeCase{"waitDigTrigger(1, 0);", AwgDeviceType::MELKD, {"addi R1, R0, 4", "wtrig R1, R0"}},
        CodeCase{"waitDigTrigger(0, 1);", AwgDeviceType::MELKA, {}, {"E 1: 'waitDigTrigger' index must be 1 or 2"}},
        // A parameter is checked where a call gives it its value.
        CodeCase{"void f(const k) {\n  waitDigTrigger(k);\n}\nf(1);\n", AwgDeviceType::LUNDEB, {"st R0, 66", "ret0:"}},
        CodeCase{"void f(const k) {\n  waitDigTrigger(k, 1);\n}\nf(2);\n", AwgDeviceType::MELKA,
                 {"addi R1, R0, 8", "wtrig R1, R1", "ret0:"}},
        CodeCase{"void f(const k) {\n  waitDigTrigger(k);\n}\nf(3);\n", AwgDeviceType::VESKA, {},
                 {"E 2: 'waitDigTrigger' index must be either 1 or 2"}}));

// DIO waits take no arguments: VESKA, LUNDEA and LUNDEC_SG store to 92, and MELKA uses
// kMapTriggerWait. Tandem waits store to 92 on VESKA and 89 on the LUNDE kinds, and MELKD uses the
// same map-trigger wait. The first external-trigger kind a program uses is kept, so the other kind
// is reported at its own line, even when the first call was refused.
INSTANTIATE_TEST_SUITE_P(
    DioAndTandem, TriggerWaits,
    ::testing::Values(
        CodeCase{"waitDIOTrigger();", AwgDeviceType::VESKA, {"st R0, 92"}},
        CodeCase{"waitDIOTrigger();", AwgDeviceType::LUNDEC_SG, {"st R0, 92"}},
        CodeCase{"waitDIOTrigger();", AwgDeviceType::MELKA, kMapTriggerWait},
        CodeCase{"waitDIOTrigger();\nwaitDIOTrigger();", AwgDeviceType::LUNDEA, {"st R0, 92", "st R0, 92"}},
        CodeCase{"waitDIOTrigger(1);", AwgDeviceType::VESKA, {},
                 {"E 1: function 'waitDIOTrigger' expects no arguments"}},
        CodeCase{"waitTandemTrigger();", AwgDeviceType::VESKA, {"st R0, 92"}},
        CodeCase{"waitTandemTrigger();", AwgDeviceType::LUNDEA, {"st R0, 89"}},
        CodeCase{"waitTandemTrigger();", AwgDeviceType::LUNDEB, {"st R0, 89"}},
        CodeCase{"waitTandemTrigger();", AwgDeviceType::MELKD, kMapTriggerWait},
        CodeCase{"waitTandemTrigger();", AwgDeviceType::MELKA, {},
                 {"E 1: function 'waitTandemTrigger' not supported on MELKA devices"}},
        CodeCase{"waitTandemTrigger();\nwaitDIOTrigger();", AwgDeviceType::MELKD, {},
                 {"E 2: DIO and Tandem external triggering can't be mixed in the same program"}},
        // A refused call still takes its kind of triggering.
        CodeCase{"waitDIOTrigger(1);\nwaitTandemTrigger();", AwgDeviceType::VESKA, {},
                 {"E 1: function 'waitDIOTrigger' expects no arguments",
                  "E 2: DIO and Tandem external triggering can't be mixed in the same program"}}));

// waitCntTrigger stores to 90 for counter 0 and 91 for counter 1. No argument draws the generic
// message, while a var draws the const-only message as E 2. waitQAResultTrigger on MELKD waits on
// mask 32, used as both mask and state.
INSTANTIATE_TEST_SUITE_P(
    CountersAndReadout, TriggerWaits,
    ::testing::Values(
        CodeCase{"waitCntTrigger(0);", AwgDeviceType::VESKA, {"st R0, 90"}},
        CodeCase{"waitCntTrigger(1);", AwgDeviceType::VESKA, {"st R0, 91"}},
        CodeCase{"waitCntTrigger(2);", AwgDeviceType::VESKA, {}, {"E 1: 'waitCntTrigger' index must be either 0 or 1"}},
        CodeCase{"waitCntTrigger();", AwgDeviceType::VESKA, {},
                 {"E 1: function 'waitCntTrigger' expects a single const, cvar or var argument"}},
        CodeCase{"var c = 0;\nwaitCntTrigger(c);", AwgDeviceType::VESKA, {},
                 {"E 2: function 'waitCntTrigger' expects (const) as argument"}},
        CodeCase{"waitCntTrigger(0);", AwgDeviceType::MELKA, {},
                 {"E 1: function 'waitCntTrigger' not supported on MELKA devices"}},
        CodeCase{"waitQAResultTrigger();", AwgDeviceType::MELKD, {"addi R1, R0, 32", "wtrig R1, R1"}},
        CodeCase{"waitQAResultTrigger(1);", AwgDeviceType::MELKD, {},
                 {"E 1: function 'waitQAResultTrigger' expects no arguments"}},
        CodeCase{"waitQAResultTrigger();", AwgDeviceType::LUNDEA, {},
                 {"E 1: function 'waitQAResultTrigger' not supported on LUNDEA devices"}}));

// waitDemodOscPhase turns index 3 into mask 64, and its deprecated alias turns 8 into 2048 with a
// warning. A var second argument is still loaded into R1 and then ignored, so the mask moves to
// R2. A bad index through f is reported as E 4, at the call f(9), not inside f. waitDemodSample
// waits twice on one mask: first for state equal to it, then for state 0. waitSineOscPhase takes
// no argument on LUNDEC_SG and takes index 1 or 2 on VESKA, storing to 68 or 69.
INSTANTIATE_TEST_SUITE_P(
    OscillatorsAndDemodulators, TriggerWaits,
    ::testing::Values(
        CodeCase{"waitDemodOscPhase(3);", AwgDeviceType::MELKA, {"addi R1, R0, 64", "wtrig R1, R1"}},
        CodeCase{"var x = 1;\nwaitDemodOscPhase(3, x);", AwgDeviceType::MELKA,
                 {"addi R1, R0, 1", "addi R2, R0, 64", "wtrig R2, R2"},
                 {"W 2: second argument to waitDemodOscPhase is deprecated and will be ignored"}},
        CodeCase{"waitOscPhaseOfDemod(8);", AwgDeviceType::MELKA, {"addi R1, R0, 2048", "wtrig R1, R1"},
                 {"W 1: function 'waitOscPhaseOfDemod' is deprecated, please use 'waitDemodOscPhase'"}},
        CodeCase{"waitDemodOscPhase(9);", AwgDeviceType::MELKA, {},
                 {"E 1: 'waitDemodOscPhase' index must be between 1 and 8"}},
        CodeCase{"waitDemodOscPhase();", AwgDeviceType::MELKA, {},
                 {"E 1: function 'waitDemodOscPhase' expects (const) as argument"}},
        CodeCase{"waitDemodOscPhase(1, 2, 3);", AwgDeviceType::MELKA, {},
                 {"E 1: function 'waitDemodOscPhase' expects (const) as argument"}},
        // The value error names the caller's argument: reported at the call.
        CodeCase{"void f(const n) {\n  waitDemodOscPhase(n);\n}\nf(9);\n", AwgDeviceType::MELKA, {},
                 {"E 4: 'waitDemodOscPhase' index must be between 1 and 8"}},
        // A rise and a fall of the input.
        CodeCase{"waitDemodSample(2);", AwgDeviceType::MELKA,
                 {"addi R1, R0, 16384", "addi R2, R0, 16384", "addi R3, R0, 0", "wtrig R1, R2", "wtrig R1, R3"}},
        CodeCase{"waitDemodSample(0);", AwgDeviceType::MELKA, {},
                 {"E 1: 'waitDemodSample' index must be between 1 and 8"}},
        CodeCase{"waitDemodSample(1);", AwgDeviceType::MELKD, {},
                 {"E 1: function 'waitDemodSample' not supported on MELKD devices"}},
        CodeCase{"waitSineOscPhase();", AwgDeviceType::LUNDEC_SG, {"st R0, 68"}},
        CodeCase{"waitSineOscPhase(1);", AwgDeviceType::LUNDEC_SG, {},
                 {"E 1: function 'waitSineOscPhase' expects no arguments"}},
        CodeCase{"waitSineOscPhase(2);", AwgDeviceType::VESKA, {"st R0, 69"}},
        CodeCase{"waitSineOscPhase();", AwgDeviceType::VESKA, {},
                 {"E 1: function 'waitSineOscPhase' expects (const) as argument"}},
        CodeCase{"waitSineOscPhase(3);", AwgDeviceType::VESKA, {}, {"E 1: 'waitSineOscPhase' index must be 1 or 2"}},
        CodeCase{"void f(const g) {\n  waitSineOscPhase(g);\n}\nf(1);\n", AwgDeviceType::VESKA,
                 {"st R0, 68", "ret0:"}}));

TEST(WaitSineOscPhase, RefusesGroupedChannels)
{
    // With 2 as its second argument, this VESKA table refuses even index 1, with the grouping
    // message.
    DirectBuiltins veska(AwgDeviceType::VESKA, 2);
    try {
        veska.functions->call("waitSineOscPhase", {constArgument(Value(1))}, nullptr);
        FAIL() << "no exception";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "waitSineOscPhase is not supported in 2x4 channel grouping mode");
    }
}

TEST(WaitDIOTrigger, MarksTheProgramAsDioTriggered)
{
    DirectBuiltins lundeb(AwgDeviceType::LUNDEB);
    // The call throws for its argument, yet the table has already recorded DIO triggering. That is
    // why the mixed-kind report above still follows a refused call.
    EXPECT_THROW(lundeb.functions->call("waitDIOTrigger", {constArgument(Value(1))}, nullptr),
                 CustomFunctionsException);
    EXPECT_EQ(lundeb.functions->externalTriggering(), CustomFunctions::kDioTriggering);
}

}  // namespace
