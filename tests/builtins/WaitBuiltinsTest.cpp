/*
 * Checks the cycle-wait and queue-wait builtins through CodeCase tables and expectCode. On MELKA
 * and MELKD, wait(n) unrolls small constant counts into nops and otherwise programs a timer, whose
 * code timerWait builds. VESKA and the LUNDE kinds store the count to 105 instead. A few direct
 * calls check refusals across kinds and what a wait yields as a value.
 */
#include "BuiltinCodeCases.hpp"
#include "DirectBuiltins.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;

namespace {

const std::vector<std::string> kNone = {};

// Expected code for a wait unrolled into count nops.
std::vector<std::string> nops(int count)
{
    return std::vector<std::string>(static_cast<std::size_t>(count), "nop");
}

// MELKA and MELKD: AWG_WAIT_TRIGGER (bit 29) in R1, the timer count in R2.
std::vector<std::string> timerWait(const std::vector<std::string>& count)
{
    // count holds the instructions that load R2. The sequence then stores R2 to 26 and waits on
    // R1, used as both mask and state.
    std::vector<std::string> body = {"addi R1, R0, 0", "addiu R1, R1, 131072"};
    body.insert(body.end(), count.begin(), count.end());
    body.insert(body.end(), {"st R2, 26", "wtrig R1, R1"});
    return body;
}

class CycleWaits : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CycleWaits, GiveTheirCodeOrRefusal)
{
    expectCode(GetParam());
}

// Counts up to 6 become nops, with fractions cut off, so 2.9 gives 2. Past 6, the timer runs for
// the count minus its own six cycles: 7 loads 1, and 6.5 takes the timer yet loads 0. 4294967295 -
// 6 = 4294967289, which exceeds 2^31, so it loads as -7, its 32-bit pattern; 2147483648 - 6 needs
// an addi and an addiu. true counts as 1 with a warning. A var count goes to R1 unreduced, with
// the mask in R2.
INSTANTIATE_TEST_SUITE_P(
    TimerOrNops, CycleWaits,
    ::testing::Values(
        CodeCase{"wait(0);", AwgDeviceType::MELKA, kNone},
        CodeCase{"wait(6);", AwgDeviceType::MELKA, nops(6)},
        CodeCase{"wait(2.9);", AwgDeviceType::MELKA, nops(2)},
        // The timer sequence takes six cycles of its own.
        CodeCase{"wait(7);", AwgDeviceType::MELKA, timerWait({"addi R2, R0, 1"})},
        CodeCase{"wait(6.5);", AwgDeviceType::MELKD, timerWait({"addi R2, R0, 0"})},
        // Counts from 2^31 on: the register holds them without sign.
        CodeCase{"wait(2147483648.0);", AwgDeviceType::MELKD,
                 timerWait({"addi R2, R0, 4090", "addiu R2, R2, 524287"})},
        CodeCase{"wait(4294967295.0);", AwgDeviceType::MELKA,
                 timerWait({"addi R2, R0, -7"})},
        CodeCase{"wait(true);", AwgDeviceType::MELKA, nops(1),
                 {"W 1: function 'wait' called with logical value instead of cycle count"}},
        // A run-time count is stored as it is.
        CodeCase{"var n = 3;\nwait(n);", AwgDeviceType::MELKD,
                 {"addi R1, R0, 3", "addi R2, R0, 0", "addiu R2, R2, 131072", "st R1, 26", "wtrig R2, R2"}}));

// These kinds store the count itself, even 0, with no cycles taken off, and 4294967295 goes in as
// -1.
INSTANTIATE_TEST_SUITE_P(
    CycleStore, CycleWaits,
    ::testing::Values(CodeCase{"wait(0);", AwgDeviceType::VESKA, {"addi R1, R0, 0", "st R1, 105"}},
                      CodeCase{"wait(6);", AwgDeviceType::LUNDEA, {"addi R1, R0, 6", "st R1, 105"}},
                      CodeCase{"wait(4294967295.0);", AwgDeviceType::LUNDEC_SG, {"addi R1, R0, -1", "st R1, 105"}},
                      CodeCase{"var n = 3;\nwait(n);", AwgDeviceType::LUNDEB, {"addi R1, R0, 3", "st R1, 105"}}));

// Negative counts and the NaN from inf - inf are refused, on a timer kind and a store kind alike.
// A string, or a wrong number of arguments, draws the argument message instead.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CycleWaits,
    ::testing::Values(
        CodeCase{"wait(-1);", AwgDeviceType::VESKA, {}, {"E 1: wait expects a positive argument"}},
        CodeCase{"wait(-0.5);", AwgDeviceType::MELKA, {}, {"E 1: wait expects a positive argument"}},
        // Not a number is no count, on every kind.
        CodeCase{"const inf = 1e308 * 10;\nwait(inf - inf);", AwgDeviceType::MELKA, {},
                 {"E 2: wait expects a positive argument"}},
        CodeCase{"const inf = 1e308 * 10;\nwait(inf - inf);", AwgDeviceType::VESKA, {},
                 {"E 2: wait expects a positive argument"}},
        CodeCase{"wait('a');", AwgDeviceType::MELKA, {},
                 {"E 1: function 'wait' expects a single const, cvar or var argument"}},
        CodeCase{"wait();", AwgDeviceType::VESKA, {},
                 {"E 1: function 'wait' expects a single const, cvar or var argument"}},
        CodeCase{"wait(1, 2);", AwgDeviceType::LUNDEB, {},
                 {"E 1: function 'wait' expects a single const, cvar or var argument"}}));

// Too large for the 32-bit register: the same refusal whether or not the
// kind takes off its timer's cycles.
TEST(CycleWaits, RefuseCountsBeyond32BitsOnEveryKind)
{
    // 4294967296 is 2^32, one past the largest count, 4294967295, that the cases above accept.
    for (AwgDeviceType kind : {AwgDeviceType::MELKA, AwgDeviceType::MELKD, AwgDeviceType::VESKA}) {
        const Outcome outcome = compileFor("wait(4294967296.0);", kind);
        EXPECT_FALSE(outcome.compiled);
        EXPECT_THAT(outcome.report,
                    ::testing::ElementsAre("E 1: value 4.29497e+09 is out of range for 32 bits"))
            << awgDeviceTypeToString(kind);
    }
}

TEST(CycleWaits, ParameterIsCheckedAtTheCall)
{
    std::vector<std::string> body = timerWait({"addi R2, R0, 1"});
    body.push_back("ret0:");
    // f(7) gives the same timer code as wait(7), count 1, followed by ret0:. f(-2) is refused as E
    // 4, at the call.
    expectCode({"void f(const n) {\n  wait(n);\n}\nf(7);\n", AwgDeviceType::MELKA, body});
    expectCode({"void f(const n) {\n  wait(n);\n}\nf(-2);\n", AwgDeviceType::VESKA, {},
                {"E 4: wait expects a positive argument"}});
}

// Waits on the wave player and on the play queue take no arguments: wwvf on VESKA and MELKA, and
// wprf on VESKA only.
class QueueWaits : public ::testing::TestWithParam<CodeCase> {};

TEST_P(QueueWaits, GiveTheirCodeOrRefusal)
{
    expectCode(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    WavesQueueAndTimestamp, QueueWaits,
    ::testing::Values(
        CodeCase{"waitWave();", AwgDeviceType::VESKA, {"wwvf"}},
        CodeCase{"waitWave();", AwgDeviceType::MELKA, {"wwvf"}},
        CodeCase{"waitWave(1);", AwgDeviceType::VESKA, {}, {"E 1: function 'waitWave' expects no arguments"}},
        CodeCase{"waitWave();", AwgDeviceType::LUNDEA, {},
                 {"E 1: function 'waitWave' not supported on LUNDEA devices"}},
        CodeCase{"waitPlayQueueEmpty();", AwgDeviceType::VESKA, {"wprf"}},
        CodeCase{"waitPlayQueueEmpty(0);", AwgDeviceType::VESKA, {},
                 {"E 1: function 'waitPlayQueueEmpty' expects no arguments"}},
        CodeCase{"waitPlayQueueEmpty();", AwgDeviceType::LUNDEB, {},
                 {"E 1: function 'waitPlayQueueEmpty' not supported on LUNDEB devices"}},
        // Whatever it is given goes unread.
        CodeCase{"waitTimestamp(1, 'x');", AwgDeviceType::VESKA, {"st R0, 27"}},
        CodeCase{"waitTimestamp();", AwgDeviceType::MELKD, {},
                 {"E 1: function 'waitTimestamp' not supported on MELKD devices"}}));

TEST(WaitTimestamp, GivesNoValue)
{
    DirectBuiltins veska(AwgDeviceType::VESKA);
    // waitTimestamp yields no value at all, while waitWave yields exactly one, of void type.
    const auto result = veska.functions->call("waitTimestamp", {constArgument(Value(1))}, nullptr);
    EXPECT_EQ(result->valueCount(), 0u);
    const auto waited = veska.functions->call("waitWave", {}, nullptr);
    ASSERT_EQ(waited->valueCount(), 1u);
    EXPECT_EQ(waited->getVarType(), VarType::eVOID);
}

}  // namespace
