/*
 * Tests CustomFunctions straight through DirectBuiltins, with no compile around the calls. Each
 * test builds a fresh Builtins for the device kind it needs, so warnings and wavetable state never
 * carry over between kinds. The cases cover the sync instruction per device generation, the
 * device-mask check with its message, the math path's const result and the error for an unknown
 * name.
 */
#include "DirectBuiltins.hpp"

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/Node.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velora;

namespace {

using Builtins = builtinstest::DirectBuiltins;

// On VESKA appendSync hands back the same handle and adds one store from R0 to address 110, with
// no node. On MELKA, where the result already holds a placeholder node, the one command carries a
// node that matches result->node. The other four kinds listed get neither code nor node.
TEST(AppendSync, FollowsTheDeviceGeneration)
{
    // Each kind gets its own Builtins, since configuration and constants are fixed at
    // construction.
    Builtins veska(AwgDeviceType::VESKA);
    auto result = makeEvalResults();
    EXPECT_EQ(veska.functions->appendSync(result, nullptr), result);
    ASSERT_EQ(result->code.size(), 1u);
    EXPECT_EQ(result->code.front().command.toString(false), "\tst R0, 110");
    EXPECT_FALSE(result->node);

    Builtins melka(AwgDeviceType::MELKA);
    result = makeEvalResults();
    result->node = melka.asmCommands->placeholderLoad().node;
    melka.functions->appendSync(result, nullptr);
    ASSERT_EQ(result->code.size(), 1u);
    ASSERT_TRUE(result->code.front().node);
    EXPECT_EQ(result->node, result->code.front().node);

    for (AwgDeviceType kind : {AwgDeviceType::MELKD, AwgDeviceType::LUNDEA, AwgDeviceType::LUNDEB,
                               AwgDeviceType::LUNDEC_SG}) {
        Builtins other(kind);
        result = makeEvalResults();
        other.functions->appendSync(result, nullptr);
        EXPECT_TRUE(result->code.empty());
        EXPECT_FALSE(result->node);
    }
}

// checkDevice takes a function name and a device mask. LUNDEC_SG falls inside 0x38 but outside
// 0x05 and 0, and the refusal names the device as "LUNDEC (SG)".
TEST(CheckDevice, RefusesAKindOutsideTheMask)
{
    Builtins lundec(AwgDeviceType::LUNDEC_SG);
    EXPECT_NO_THROW(lundec.functions->checkDevice("setOscFreq", 0x38));
    try {
        lundec.functions->checkDevice("playWaveNow", 0x05);
        FAIL() << "no exception";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "function 'playWaveNow' not supported on LUNDEC (SG) devices");
    }
    EXPECT_THROW(lundec.functions->checkDevice("prefetchIndexed", 0), CustomFunctionsException);
}

// The math path never emits code and hands a const back, also for cvars.
TEST(CallMath, GivesAConstWithoutCode)
{
    // sqrt(16) from a cvar folds to the const 4 at compile time.
    Builtins melka(AwgDeviceType::MELKA);
    const auto result = melka.functions->call(
        "sqrt", {{VarType::eCVAR, ValueKind::eNONE, Value(16), AsmRegister(-1)}}, nullptr);
    ASSERT_EQ(result->values.size(), 1u);
    EXPECT_EQ(result->values.front().varType, VarType::eCONST);
    EXPECT_EQ(result->values.front().value.toDouble(), 4.0);
    EXPECT_TRUE(result->code.empty());
}

// The message names only the function and no argument.
TEST(CallWaveform, AnUnknownNameConcernsNoSingleArgument)
{
    Builtins melka(AwgDeviceType::MELKA);
    try {
        melka.functions->call("foo", {{VarType::eCONST, ValueKind::eNONE, Value(1), AsmRegister(-1)}}, nullptr);
        FAIL() << "no exception";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "calling unknown function 'foo'");
    }
}

}  // namespace
