// The shapes the waveform functions declare, held to the functions: for
// every registered function, every count near its forms and every place
// given what the function does not read there, a call with another argument
// unbound (whose value only a later call knows) is refused for the count
// and kinds with the message the function itself gives the bound call.

#include "DirectBuiltins.hpp"

#include "builtins/CustomFunctions.hpp"
#include "image/WaveformFront.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velora;
using namespace velora::builtinstest;

namespace {

// The most arguments any form of a waveform function takes, vect aside.
constexpr std::size_t kMostArguments = 5;

std::string refusal(CustomFunctions& functions, const std::string& name, const std::vector<EvalResultValue>& arguments)
{
    try {
        functions.call(name, arguments, nullptr);
    } catch (const CustomFunctionsException& e) {
        return e.what();
    } catch (const CustomFunctionsValueException& e) {
        return e.what();
    }
    return "";
}

// Whether the function reads a wave at `position` of a call of `count`
// arguments, as its shape declares; a place no step names (join's and
// interleave's) takes a wave.
bool readsWave(CallShape shape, std::size_t count, std::size_t position)
{
    for (const ShapeStep& step : shape) {
        if (step.check == ShapeStep::Check::Kinds && count >= step.whenLeast && count <= step.whenMost &&
            position >= step.from && position < step.to) {
            return (step.accepted & kindBit(VarType::eWAVE)) != 0;
        }
    }
    return true;
}

EvalResultValue unbound(EvalResultValue argument)
{
    argument.valueKind = ValueKind::eARG;
    argument.value = argument.varType == VarType::eWAVE ? Value(std::string()) : Value(int32_t{0});
    return argument;
}

TEST(WaveformShapes, AnUnboundArgumentLeavesTheCountAndKindRefusalsOfTheBoundCall)
{
    DirectBuiltins melka(AwgDeviceType::MELKA);
    const std::string w = melka.generator->call("ones", {Value(int32_t{8})})->name;
    const EvalResultValue wave = typedArgument(VarType::eWAVE, Value(w));
    const EvalResultValue one = constArgument(Value(int32_t{1}));
    const EvalResultValue text = typedArgument(VarType::eSTRING, Value(std::string("x")));

    std::size_t compared = 0;
    for (const std::string& name : melka.generator->functionNames()) {
        const CallShape shape = WaveformGenerator::shapeOf(name);
        ASSERT_FALSE(shape.empty()) << name;
        for (std::size_t count = 1; count <= kMostArguments + 2; ++count) {
            std::vector<EvalResultValue> valid;
            for (std::size_t p = 0; p < count; ++p) {
                valid.push_back(readsWave(shape, count, p) ? wave : one);
            }
            // The valid call, then each place given what it does not read.
            std::vector<std::vector<EvalResultValue>> calls{valid};
            for (std::size_t p = 0; p < count; ++p) {
                calls.push_back(valid);
                calls.back()[p] = readsWave(shape, count, p) ? one : text;
            }
            for (std::size_t c = 0; c < calls.size(); ++c) {
                const std::string expected = refusal(*melka.functions, name, calls[c]);
                for (std::size_t q = 0; q < count; ++q) {
                    if (c > 0 && q == c - 1) {
                        continue;
                    }
                    std::vector<EvalResultValue> waiting = calls[c];
                    waiting[q] = unbound(waiting[q]);
                    const std::string got = refusal(*melka.functions, name, waiting);
                    // Whether interleave's last number is its minimum length
                    // or a misplaced wave is the number's value to tell.
                    if (got.empty() && name == "interleave" && q + 1 == count &&
                        waiting[q].varType == VarType::eCONST) {
                        continue;
                    }
                    EXPECT_EQ(got, expected) << name << " with " << count << " arguments, call " << c
                                             << ", argument " << q + 1 << " unbound";
                    compared += expected.empty() ? 0 : 1;
                }
            }
        }
    }
    EXPECT_GT(compared, 0u);
}

// A call with an unbound argument makes no wave: what it yields is a wave
// whose samples the call that binds the argument makes.
TEST(WaveformShapes, AnUnboundCallYieldsAWaveAndMakesNone)
{
    DirectBuiltins melka(AwgDeviceType::MELKA);
    const auto result = melka.functions->call(
        "gauss", {unbound(constArgument(Value(int32_t{1}))), constArgument(Value(32)), constArgument(Value(8))},
        nullptr);
    ASSERT_EQ(result->values.size(), 1u);
    EXPECT_EQ(result->values.front().varType, VarType::eWAVE);
    EXPECT_EQ(result->values.front().valueKind, ValueKind::eARG);
    EXPECT_FALSE(result->waveform);
    EXPECT_TRUE(melka.warnings.empty());
}

}  // namespace
