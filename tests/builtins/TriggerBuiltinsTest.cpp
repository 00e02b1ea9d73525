/*
 * Checks the trigger builtins through expectCode and whole compiles. setTrigger stores to address
 * 34, the one the readers load. getTrigger returns the masked bits unreduced, with a deprecation
 * warning. getDigTrigger and getAnaTrigger map an input index to a mask per device kind and reduce
 * the masked value to 0 or 1 with a branch. Each reader takes two fresh registers and a numbered
 * label, and an index given through a const parameter is checked when a call supplies it.
 */
#include "BuiltinCodeCases.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;

namespace {

// The reader pattern: the mask in R2, the trigger register in R1, reduced to
// 0 or 1 through the label.
std::vector<std::string> readInput(int mask, const std::string& label)
{
    // brz skips the addi when the masked bits are zero, so R1 keeps 0; otherwise R1 becomes 1. For
    // getDigTrigger(2) on MELKA the mask is 8, so the result is 1 only if that bit of the loaded
    // word is set.
    return {"addi R2, R0, " + std::to_string(mask), "ld R1, 34", "andr R1, R2", "brz R1, " + label,
            "addi R1, R0, 1", label + ":"};
}

class TriggerRegister : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TriggerRegister, GivesItsCodeOrRefusal)
{
    expectCode(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    SetAndGet, TriggerRegister,
    ::testing::Values(
        CodeCase{"setTrigger(1);", AwgDeviceType::MELKA, {"addi R1, R0, 1", "st R1, 34"}},
        CodeCase{"var v = 2;\nsetTrigger(v);", AwgDeviceType::LUNDEB, {"addi R1, R0, 2", "st R1, 34"}},
        CodeCase{"setTrigger();", AwgDeviceType::VESKA, {}, {"E 1: setTrigger expects a single const or var argument"}},
        CodeCase{"setTrigger('a');", AwgDeviceType::VESKA, {},
                 {"E 1: setTrigger expects a single const or var argument"}},
        // The masked bits as they are: 0, 4, 8 or 12 here.
        CodeCase{"getTrigger(12);", AwgDeviceType::MELKD, {"addi R2, R0, 12", "ld R1, 34", "andr R1, R2"},
                 {"W 1: function 'getTrigger' is deprecated, please use 'getDigTrigger' or 'getAnaTrigger'"}}));

// The masks come out as 8 for MELKA digital input 2, 4 for LUNDEA input 1 and 1 for MELKD analog
// input 1. VESKA takes indices 1 to 8, with mask 0 for 8, while MELKA takes only 1 or 2. A var
// index is refused because it must be const.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TriggerRegister,
    ::testing::Values(
        CodeCase{"getDigTrigger(2);", AwgDeviceType::MELKA, readInput(8, "dtzero0")},
        CodeCase{"getDigTrigger(1);", AwgDeviceType::LUNDEA, readInput(4, "dtzero0")},
        // Inputs 3 to 8 of VESKA have no bit a program can name: they read 0.
        CodeCase{"getDigTrigger(8);", AwgDeviceType::VESKA, readInput(0, "dtzero0")},
        CodeCase{"getDigTrigger(9);", AwgDeviceType::VESKA, {},
                 {"E 1: 'getDigTrigger' index must be between 1 and 8"}},
        CodeCase{"getDigTrigger(3);", AwgDeviceType::MELKA, {}, {"E 1: 'getDigTrigger' index must be 1 or 2"}},
        CodeCase{"getDigTrigger();", AwgDeviceType::MELKA, {},
                 {"E 1: function 'getDigTrigger' expects (const) as argument"}},
        CodeCase{"var x = 1;\ngetDigTrigger(x);", AwgDeviceType::MELKA, {},
                 {"E 2: function 'getDigTrigger' expects (const) as argument"}},
        CodeCase{"getAnaTrigger(1);", AwgDeviceType::MELKD, readInput(1, "atzero0")},
        CodeCase{"getAnaTrigger(0);", AwgDeviceType::MELKA, {}, {"E 1: 'getAnaTrigger' index must be 1 or 2"}},
        CodeCase{"getAnaTrigger(1);", AwgDeviceType::VESKA, {},
                 {"E 1: function 'getAnaTrigger' not supported on VESKA devices"}}));

TEST(TriggerInputs, TwoReadersUseTheirOwnRegistersAndLabels)
{
    const Outcome outcome = compileFor("getDigTrigger(1);\ngetAnaTrigger(2);\n", AwgDeviceType::MELKA);
    ASSERT_TRUE(outcome.compiled) << ::testing::PrintToString(outcome.report);
    // The analog reader after the digital one gets R3, R4 and label atzero1, so the label number
    // counts readers of both kinds.
    EXPECT_THAT(bodyOf(outcome), ::testing::ElementsAre("addi R2, R0, 4", "ld R1, 34", "andr R1, R2",
                                                        "brz R1, dtzero0", "addi R1, R0, 1", "dtzero0:",
                                                        "addi R4, R0, 2", "ld R3, 34", "andr R3, R4",
                                                        "brz R3, atzero1", "addi R3, R0, 1", "atzero1:"));
}

// The input of a parameter is checked where a call gives it its value.
TEST(TriggerInputs, ParameterIsCheckedAtTheCall)
{
    for (const char* reader : {"getDigTrigger", "getAnaTrigger"}) {
        const std::string function = std::string("void f(const k) {\n  var t = ") + reader + "(k) + 1;\n}\n";
        Outcome outcome = compileFor(function + "f(2);\n", AwgDeviceType::MELKA);
        EXPECT_TRUE(outcome.compiled) << reader << ::testing::PrintToString(outcome.report);
        outcome = compileFor(function + "f(5);\n", AwgDeviceType::MELKA);
        ASSERT_FALSE(outcome.report.empty());
        EXPECT_EQ(outcome.report.front(), "E 2: '" + std::string(reader) + "' index must be 1 or 2");
    }
}

}  // namespace
