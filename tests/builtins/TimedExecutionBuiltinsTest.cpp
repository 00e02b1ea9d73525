/*
 * Checks the code of now and at. now emits one store. at stores its time and then waits with wtrig
 * on a mask built in the next free register, so at(100) has the time in R1 and the wait in R2. A
 * logical argument is accepted with a warning and stored as 1. now is refused on VESKA, and at on
 * LUNDEB.
 */
#include "BuiltinCodeCases.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;

namespace {

// AWG_TIME_TRIGGER (bit 31) in the given register, waited for until set.
std::vector<std::string> timeTriggerWait(const std::string& reg)
{
    // The mask is built in one register: addi clears it and addiu adds 524288. wtrig then uses
    // that register as both operands.
    return {"addi " + reg + ", R0, 0", "addiu " + reg + ", " + reg + ", 524288", "wtrig " + reg + ", " + reg};
}

std::vector<std::string> storeThenWait(std::vector<std::string> store, const std::string& reg)
{
    // store is taken by value, so the wait lines are appended to a copy after the store lines.
    const std::vector<std::string> wait = timeTriggerWait(reg);
    store.insert(store.end(), wait.begin(), wait.end());
    return store;
}

class TimedExecution : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TimedExecution, GivesItsCodeOrRefusal)
{
    expectCode(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    NowAndAt, TimedExecution,
    ::testing::Values(
        CodeCase{"now();", AwgDeviceType::MELKA, {"st R0, 28"}},
        CodeCase{"now(1);", AwgDeviceType::MELKA, {}, {"E 1: function 'now' expects no arguments"}},
        CodeCase{"now();", AwgDeviceType::VESKA, {}, {"E 1: function 'now' not supported on VESKA devices"}},
        CodeCase{"at(100);", AwgDeviceType::MELKA, storeThenWait({"addi R1, R0, 100", "st R1, 29"}, "R2")},
        // Negative times are stored too.
        CodeCase{"at(-5);", AwgDeviceType::MELKD, storeThenWait({"addi R1, R0, -5", "st R1, 29"}, "R2")},
        // A run-time time takes one register only, for the trigger mask.
        CodeCase{"var v = 7;\nat(v);", AwgDeviceType::MELKA, storeThenWait({"addi R1, R0, 7", "st R1, 29"}, "R2")},
        CodeCase{"at(true);", AwgDeviceType::MELKA, storeThenWait({"addi R1, R0, 1", "st R1, 29"}, "R2"),
                 {"W 1: function 'at' called with logical value instead of cycle count"}},
        CodeCase{"at();", AwgDeviceType::MELKA, {},
                 {"E 1: function 'at' expects a single const, cvar or var argument"}},
        CodeCase{"at(1, 2);", AwgDeviceType::MELKA, {},
                 {"E 1: function 'at' expects a single const, cvar or var argument"}},
        CodeCase{"at('a');", AwgDeviceType::MELKD, {},
                 {"E 1: function 'at' expects a single const, cvar or var argument"}},
        CodeCase{"at(1);", AwgDeviceType::LUNDEB, {}, {"E 1: function 'at' not supported on LUNDEB devices"}}));

TEST(TimedExecution, VarTimeTakesOneFreshRegister)
{
    // v and w take R1 and R2, so at(v) stores straight from R1 and its mask goes to R3 rather than
    // R2.
    const Outcome outcome = compileFor("var v = 7;\nvar w = 8;\nat(v);\n", AwgDeviceType::MELKA);
    ASSERT_TRUE(outcome.compiled);
    EXPECT_THAT(bodyOf(outcome), ::testing::ElementsAreArray(storeThenWait(
                                     {"addi R1, R0, 7", "addi R2, R0, 8", "st R1, 29"}, "R3")));
}

}  // namespace
