// The shape check of the registry: the count and kinds of a call's arguments
// are refused before the body, with the message the body always gave, and
// alike for an argument whose value waits for a call.

#include "DirectBuiltins.hpp"

#include "builtins/CustomFunctions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velora;
using namespace velora::builtinstest;

namespace {

EvalResultValue text(const std::string& value)
{
    return typedArgument(VarType::eSTRING, Value(value));
}

EvalResultValue number(double value, VarType type = VarType::eCONST)
{
    return typedArgument(type, Value(value));
}

EvalResultValue runtimeVar()
{
    return typedArgument(VarType::eVAR, Value(), 7);
}

// The same kind, its value waiting for a call.
EvalResultValue unbound(EvalResultValue argument)
{
    argument.valueKind = ValueKind::eARG;
    argument.value = argument.varType == VarType::eCONST || argument.varType == VarType::eCVAR
                         ? Value(int32_t{0})
                         : Value(std::string());
    return argument;
}

struct ShapeCase {
    AwgDeviceType kind;
    const char* function;
    std::vector<EvalResultValue> arguments;
    const char* message;
};

// What a call refuses, as its text; empty when it passes.
std::string refusal(AwgDeviceType kind, const char* function, const std::vector<EvalResultValue>& arguments)
{
    DirectBuiltins builtins(kind);
    try {
        builtins.functions->call(function, arguments, nullptr);
    } catch (const CustomFunctionsException& e) {
        return e.what();
    }
    return "";
}

TEST(BuiltinShape, RefusesCountsAndKindsWithTheBodysMessageForAnyValue)
{
    const EvalResultValue w = text("w");
    const ShapeCase cases[] = {
        {AwgDeviceType::MELKA, "setInt", {text("sigouts/0/on")}, "setInt expects 2 arguments"},
        {AwgDeviceType::MELKA, "setInt", {text("sigouts/0/on"), number(1), number(1)}, "setInt expects 2 arguments"},
        {AwgDeviceType::MELKA, "setInt", {number(1), number(1)}, "setInt expects a string as first argument, const given"},
        {AwgDeviceType::MELKA, "setInt", {text("sigouts/0/on"), text("x")},
         "setInt expects a var or const as second argument, string given"},
        {AwgDeviceType::MELKA, "setDouble", {text("a")}, "setDouble expects 2 or 3 arguments"},
        {AwgDeviceType::MELKA, "setDouble", {text("a"), number(1), number(1), number(1)},
         "setDouble expects 2 or 3 arguments"},
        {AwgDeviceType::MELKA, "setDouble", {runtimeVar(), number(1)},
         "setDouble expects a string as first argument, var given"},
        {AwgDeviceType::MELKA, "setDouble", {text("a"), number(1, VarType::eWAVE)},
         "setDouble expects a var or const as second argument, wave given"},
        {AwgDeviceType::MELKA, "setDouble", {text("sigouts/0/on"), number(1), runtimeVar()},
         "setDouble expects a const as third argument, var given"},
        // The steps that depend on the AWG kind.
        {AwgDeviceType::MELKA, "waitDigTrigger", {number(1)}, "function 'waitDigTrigger' expects (const, const) as arguments"},
        {AwgDeviceType::VESKA, "waitDigTrigger", {number(1), number(1)}, "function 'waitDigTrigger' expects (const) as argument"},
        {AwgDeviceType::MELKD, "getFeedback", {number(1), number(1)},
         "function 'getFeedback' expects 1 argument(s), 2 argument(s) given"},
        {AwgDeviceType::VESKA, "getFeedback", {number(1, VarType::eCVAR)}, "function 'getFeedback' expects (const) as argument"},
        {AwgDeviceType::LUNDEA, "startQA", {}, "function 'startQA' expects 1 to 5 arguments, 0 argument(s) given"},
        // The waves of a play, told by their kinds.
        {AwgDeviceType::MELKA, "playWave", {w, number(1), w},
         "mixing of numbered and unnumbered channels [ playWave(1,w1,w2) ] is not allowed"},
        {AwgDeviceType::MELKA, "playWave", {number(1), w, w},
         "mixing of numbered and unnumbered channels [ playWave(1,w1,w2) ] is not allowed"},
        {AwgDeviceType::MELKA, "playWave", {w, number(1), number(2)},
         "mixing of numbered and unnumbered channels [ playWave(1,w1,w2) ] is not allowed"},
        {AwgDeviceType::MELKA, "playWave", {number(1), number(2)}, "no waveform found in function playWave"},
        {AwgDeviceType::MELKA, "playWave", {runtimeVar(), w},
         "invalid argument type var in function 'playWave'; expects argument '1' to be const"},
        {AwgDeviceType::MELKA, "playWave", {number(1), runtimeVar()},
         "invalid argument type var in function 'playWave'; expects argument '2' to be wave"},
        {AwgDeviceType::MELKA, "playWave", {w, runtimeVar()},
         "playWave sample rate can only be described with a const, not with a var"},
        {AwgDeviceType::VESKA, "playWaveDigTrigger", {number(1)},
         "playWaveDigTrigger expects the name of the waveform as a string or wave"},
        {AwgDeviceType::VESKA, "playWaveDigTrigger", {number(1), number(1), runtimeVar()},
         "invalid argument type var in function 'playWaveDigTrigger'; expects argument '3' to be wave"},
        {AwgDeviceType::VESKA, "setWaveDIO", {number(3), w, number(1), number(2)},
         "mixing of numbered and unnumbered channels [ setWaveDIO(1,w1,w2) ] is not allowed"},
        {AwgDeviceType::VESKA, "setWaveDIO", {number(3), number(1), number(2)},
         "no waveform found in function setWaveDIO"},
        {AwgDeviceType::MELKA, "playWaveIndexed", {number(1), w, number(0)}, "playWaveIndexed expects an offset and a length, just one parameter given"},
        {AwgDeviceType::MELKA, "playWaveIndexed", {w, number(1), runtimeVar()},
         "playWaveIndexed expects the number of samples to play as a const argument"},
        {AwgDeviceType::MELKA, "assignWaveIndex", {text("name")},
         "assignWaveIndex expects the name of the waveform as a string or wave"},
        {AwgDeviceType::MELKA, "assignWaveIndex", {w, w}, "assignWaveIndex: only const waveform index allowed"},
        {AwgDeviceType::MELKA, "assignWaveIndex", {w, number(1), number(2)},
         "assignWaveIndex: unexpected arguments"},
        // generate: the name's text words two messages, and must name a waveform function.
        {AwgDeviceType::MELKA, "generate", {number(1)}, "generate(string, const...) expects a string as first argument"},
        {AwgDeviceType::MELKA, "nope", {number(1)}, "calling unknown function 'nope'"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::string(c.function) + ": " + c.message);
        EXPECT_EQ(refusal(c.kind, c.function, c.arguments), c.message);
        // Every argument that can wait for a call does, and changes nothing.
        std::vector<EvalResultValue> waiting = c.arguments;
        for (EvalResultValue& argument : waiting) {
            if (argument.varType != VarType::eVAR) {
                argument = unbound(argument);
            }
        }
        EXPECT_EQ(refusal(c.kind, c.function, waiting), c.message);
    }
}

// A message that shows a value an argument does not have yet waits for the
// call: generate's name, for one.
TEST(BuiltinShape, AMessageThatShowsAnUnboundValueWaits)
{
    EXPECT_EQ(refusal(AwgDeviceType::MELKA, "generate", {text("nope"), runtimeVar()}),
              "nope can't be called with var arguments");
    EXPECT_EQ(refusal(AwgDeviceType::MELKA, "generate", {unbound(text("nope")), runtimeVar()}), "");
    EXPECT_EQ(refusal(AwgDeviceType::MELKA, "generate", {unbound(text("nope"))}), "");
    EXPECT_EQ(refusal(AwgDeviceType::MELKA, "generate", {text("nope"), unbound(number(1))}),
              "calling unknown function 'nope'");
}

TEST(BuiltinShape, ACountWarningComesBeforeAKindRefusal)
{
    DirectBuiltins melka(AwgDeviceType::MELKA);
    EXPECT_THROW(melka.functions->call("waitDemodOscPhase", {text("x"), number(1)}, nullptr), CustomFunctionsException);
    EXPECT_EQ(melka.warnings,
              std::vector<std::string>{"second argument to waitDemodOscPhase is deprecated and will be ignored"});
}

// A call with an unbound argument yields what the binding call yields, a
// value of its kind (none for a row that gives none) whose value is unbound,
// and refuses only what its bound arguments decide alone.
TEST(BuiltinShape, AnUnboundCallYieldsItsKindAndKeepsOnlyBoundRefusals)
{
    DirectBuiltins melka(AwgDeviceType::MELKA);
    const struct {
        const char* function;
        std::vector<EvalResultValue> arguments;
        std::vector<VarType> yields;
    } calls[] = {
        {"getDigTrigger", {unbound(number(1))}, {VarType::eVAR}},
        {"setUserReg", {unbound(number(1)), number(5)}, {VarType::eVOID}},
        {"setID", {unbound(number(1))}, {}},
        {"sine", {unbound(number(1)), number(1), number(0), number(2)}, {VarType::eWAVE}},
        {"sqrt", {unbound(number(1))}, {VarType::eCONST}},
        {"max", {number(3), unbound(number(1))}, {VarType::eCONST}},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.function);
        const auto result = melka.functions->call(c.function, c.arguments, nullptr);
        ASSERT_EQ(result->values.size(), c.yields.size());
        for (std::size_t i = 0; i < c.yields.size(); ++i) {
            EXPECT_EQ(result->values[i].varType, c.yields[i]);
            EXPECT_EQ(result->values[i].valueKind, ValueKind::eARG);
        }
        EXPECT_TRUE(result->code.empty());
    }
    try {
        melka.functions->call("setUserReg", {unbound(number(1)), number(1e12)}, nullptr);
        FAIL() << "no exception";
    } catch (const CustomFunctionsValueException& e) {
        EXPECT_EQ(e.argumentNumber, 1);
    }
}

// A value computed from an unbound one keeps its kind: the call given it is
// judged for its name, device, count and kinds as with any value of that
// kind, and only what the value decides waits.
TEST(BuiltinShape, ACallGivenAnUnboundValueIsJudgedByItsKind)
{
    const EvalResultValue wave = unbound(typedArgument(VarType::eWAVE, Value(std::string("w"))));
    const EvalResultValue constant = unbound(number(1));
    const ShapeCase cases[] = {
        {AwgDeviceType::VESKA, "playWaveNow", {wave}, "function 'playWaveNow' not supported on VESKA devices"},
        {AwgDeviceType::MELKA, "wait", {wave}, "function 'wait' expects a single const, cvar or var argument"},
        {AwgDeviceType::MELKA, "setUserReg", {number(1), number(2), constant}, "setUserReg expects exactly two arguments"},
        {AwgDeviceType::MELKA, "nosuchfn", {constant}, "calling unknown function 'nosuchfn'"},
        {AwgDeviceType::MELKA, "sqrt", {wave}, "function 'sqrt' expects only const arguments"},
        {AwgDeviceType::MELKA, "pow", {constant, number(2), number(3)}, "function 'pow' accepts exactly two arguments"},
        {AwgDeviceType::MELKA, "wait", {constant}, ""},
        {AwgDeviceType::MELKA, "sqrt", {constant}, ""},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(refusal(c.kind, c.function, c.arguments), c.message);
    }
}

}  // namespace
