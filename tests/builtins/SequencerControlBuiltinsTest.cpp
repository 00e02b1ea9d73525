/*
 * Checks the sequencer-control builtins. Each CodeCase pairs a snippet and a device kind with the
 * code lines and numbered report lines that expectCode expects. The direct tests call the builtin
 * table of a DirectBuiltins and inspect the placeholder nodes that setRate, setPrecompClear, lock,
 * unlock and sync on MELKA leave in place of code. Report lines read as severity, source line and
 * message, so a call on the second line of a snippet is reported as E 2. The random tests share
 * the engine from Resources and reseed it before each draw, so their samples can be compared.
 */
#include "BuiltinCodeCases.hpp"
#include "DirectBuiltins.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "frontend/Resources.hpp"
#include "image/Signal.hpp"

#include <gmock/gmock.h>


using namespace velora;
using namespace velora::builtinstest;

namespace {

class SequencerControl : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SequencerControl, GivesItsCodeOrRefusal)
{
    expectCode(GetParam());
}

// setSeqIndex gives the same code as setID, and its refusal is reported under the name 'setID'.
// sync emits a store on VESKA, nothing on LUNDEB, and is refused on LUNDEA. resetRTLoggerTimestamp
// stores to a different address on MELKD than on LUNDEC_SG and VESKA. randomSeed reports a wrong
// count in its own message form.
INSTANTIATE_TEST_SUITE_P(
    Stores, SequencerControl,
    ::testing::Values(
        CodeCase{"setID(5);", AwgDeviceType::MELKA, {"addi R1, R0, 5", "st R1, 33"}},
        CodeCase{"var x = 9;\nsetSeqIndex(x);", AwgDeviceType::LUNDEB, {"addi R1, R0, 9", "st R1, 33"}},
        CodeCase{"setSeqIndex('a');", AwgDeviceType::VESKA, {},
                 {"E 1: function 'setID' expects a single const, cvar or var argument"}},
        CodeCase{"setID();", AwgDeviceType::MELKD, {},
                 {"E 1: function 'setID' expects a single const, cvar or var argument"}},
        CodeCase{"sync();", AwgDeviceType::VESKA, {"st R0, 110"}},
        CodeCase{"sync();", AwgDeviceType::LUNDEB, {}},
        CodeCase{"sync(1);", AwgDeviceType::VESKA, {}, {"E 1: function 'sync' expects no arguments"}},
        CodeCase{"sync();", AwgDeviceType::LUNDEA, {}, {"E 1: function 'sync' not supported on LUNDEA devices"}},
        CodeCase{"resetRTLoggerTimestamp();", AwgDeviceType::MELKD, {"st R0, 98"}},
        CodeCase{"resetRTLoggerTimestamp();", AwgDeviceType::LUNDEC_SG, {"st R0, 109"}},
        CodeCase{"resetRTLoggerTimestamp();", AwgDeviceType::VESKA, {"st R0, 109"}},
        CodeCase{"resetRTLoggerTimestamp(1);", AwgDeviceType::VESKA, {},
                 {"E 1: function 'resetRTLoggerTimestamp' expects no arguments"}},
        CodeCase{"resetRTLoggerTimestamp();", AwgDeviceType::MELKA, {},
                 {"E 1: function 'resetRTLoggerTimestamp' not supported on MELKA devices"}},
        CodeCase{"resetRTLoggerTimestamp();", AwgDeviceType::LUNDEA, {},
                 {"E 1: function 'resetRTLoggerTimestamp' not supported on LUNDEA devices"}},
        CodeCase{"randomSeed();", AwgDeviceType::MELKA, {}},
        CodeCase{"randomSeed(1);", AwgDeviceType::MELKA, {},
                 {"E 1: function 'randomSeed' expects 0 arguments, 1 given"}},
        CodeCase{"randomSeed();", AwgDeviceType::LUNDEA, {},
                 {"E 1: function 'randomSeed' not supported on LUNDEA devices"}}));

INSTANTIATE_TEST_SUITE_P(
    PlaceholderRefusals, SequencerControl,
    ::testing::Values(
        CodeCase{"setRate(1, 2);", AwgDeviceType::MELKD, {}, {"E 1: setRate expects just one const argument"}},
        CodeCase{"var x = 1;\nsetRate(x);", AwgDeviceType::MELKA, {}, {"E 2: setRate expects a const argument"}},
        CodeCase{"setRate(1);", AwgDeviceType::VESKA, {}, {"E 1: function 'setRate' not supported on VESKA devices"}},
        CodeCase{"setPrecompClear();", AwgDeviceType::VESKA, {},
                 {"E 1: setPrecompClear expects just one const argument"}},
        CodeCase{"setPrecompClear('a');", AwgDeviceType::VESKA, {}, {"E 1: setPrecompClear expects a const argument"}},
        CodeCase{"setPrecompClear(1);", AwgDeviceType::MELKA, {},
                 {"E 1: function 'setPrecompClear' not supported on MELKA devices"}},
        CodeCase{"lock();", AwgDeviceType::MELKA, {}, {"E 1: lock expects exactly one argument"}},
        CodeCase{"lock('w');", AwgDeviceType::MELKA, {}, {"E 1: it's just possible to lock variables of type wave"}},
        CodeCase{"unlock(1, 2);", AwgDeviceType::MELKD, {}, {"E 1: unlock expects exactly one argument"}},
        CodeCase{"unlock(3);", AwgDeviceType::MELKD, {}, {"E 1: it's just possible to unlock variables of type wave"}},
        CodeCase{"unlock(3);", AwgDeviceType::VESKA, {}, {"E 1: function 'unlock' not supported on VESKA devices"}}));

// What the wave planner later turns into code: one placeholder entry, its
// node the result's node link.
std::shared_ptr<Node> placeholderNode(const EvalResults& result, int32_t type)
{
    EXPECT_EQ(result.code.size(), 1u);
    // The EXPECTs above record failures but do not stop the test. This guard returns nullptr
    // rather than dereferencing an empty code list or node, and callers stop on that with
    // ASSERT_TRUE.
    if (result.code.size() != 1 || !result.code.front().node) {
        return nullptr;
    }
    const std::shared_ptr<Node> node = result.code.front().node;
    // The result's node link must be the same pointer as the code entry's node, not merely an
    // equal one. A placeholder yields no values.
    EXPECT_EQ(result.node, node);
    EXPECT_EQ(node->type, type);
    EXPECT_EQ(result.valueCount(), 0u);
    return node;
}

TEST(SequencerControlPlaceholders, CarryTheRateAndThePrecompensationFlag)
{
    DirectBuiltins melkd(AwgDeviceType::MELKD);
    // setRate(3) on MELKD keeps 3 as the node's global rate.
    const auto rate = placeholderNode(*melkd.functions->call("setRate", {constArgument(Value(3))}, nullptr), eRATE);
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->globalRate, 3);

    DirectBuiltins veska(AwgDeviceType::VESKA);
    // Flag 2 is stored as 1 and flag 0 as 0, so any nonzero flag is kept as 1.
    for (const auto& [flag, stored] : {std::pair{2, 1u}, std::pair{0, 0u}}) {
        const auto node = placeholderNode(
            *veska.functions->call("setPrecompClear", {constArgument(Value(flag))}, nullptr), eSETPRECOMP);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->defaultPrecompFlags, stored) << flag;
    }
}

TEST(SequencerControlPlaceholders, LockAndUnlockNameTheWaveForTheDevice)
{
    DirectBuiltins melka(AwgDeviceType::MELKA);
    // The checks compare against wave->name, the name the front gave the generated wave, rather
    // than the literal "w".
    const auto wave = melka.front->newGeneratedWaveform("w");
    const EvalResultValue argument = typedArgument(VarType::eWAVE, Value(wave->name));
    for (const auto& [name, type] : {std::pair{"lock", eLOCK}, std::pair{"unlock", eUNLOCK}}) {
        const auto node = placeholderNode(*melka.functions->call(name, {argument}, nullptr), type);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->getWave(), wave->name) << name;
        EXPECT_EQ(node->deviceIndex, 0);
    }
}

TEST(SequencerControlPlaceholders, LockOfAnUnknownWaveNamesTheArgument)
{
    DirectBuiltins melka(AwgDeviceType::MELKA);
    try {
        // argumentNumber 0 points at lock's only argument, the unknown wave name.
        melka.functions->call("lock", {typedArgument(VarType::eWAVE, Value("nowhere"))}, nullptr);
        FAIL() << "no exception";
    } catch (const CustomFunctionsValueException& e) {
        EXPECT_STREQ(e.what(), "waveform 'nowhere' does not exist");
        EXPECT_EQ(e.argumentNumber, 0);
    }
}

TEST(SequencerControlPlaceholders, SyncOnMelkaIsAPlaceholderWithAVoidValue)
{
    DirectBuiltins melka(AwgDeviceType::MELKA);
    // On MELKA sync leaves an eSYNC_BRENLO placeholder instead of the plain store VESKA gets. Its
    // value type is void.
    const auto result = melka.functions->call("sync", {}, nullptr);
    ASSERT_EQ(result->code.size(), 1u);
    ASSERT_TRUE(result->code.front().node);
    EXPECT_EQ(result->code.front().node->type, eSYNC_BRENLO);
    EXPECT_EQ(result->node, result->code.front().node);
    EXPECT_EQ(result->getVarType(), VarType::eVOID);
}

// The samples of randomUniform(32) made on a fresh table after `prepare`.
std::vector<double> uniformSamples(void (*prepare)(CustomFunctions&))
{
    // A fresh DirectBuiltins is built on each call, and the shared engine is reseeded only after
    // construction. Two calls with the same prepare therefore start from the same engine state.
    // prepare runs after the fixed seed, so a randomSeed call inside it replaces that seed.
    DirectBuiltins melka(AwgDeviceType::MELKA);
    Resources::randomEngine().seed(5489);
    prepare(*melka.functions);
    const auto result = melka.functions->call("randomUniform", {constArgument(Value(32))}, nullptr);
    EXPECT_TRUE(result->waveform);
    // An empty vector when no waveform came back lets the caller's comparisons still run and fail
    // visibly.
    return result->waveform ? result->waveform->signal.data : std::vector<double>();
}

TEST(RandomSeed, MakesTheRandomWavesDifferFromTheDefaultSeed)
{
    const auto unseeded = uniformSamples([](CustomFunctions&) {});
    // Two unprepared draws must match, which shows that the fixed seed alone decides the 32
    // samples.
    EXPECT_EQ(uniformSamples([](CustomFunctions&) {}), unseeded);
    const auto reseeded = uniformSamples([](CustomFunctions& functions) {
        // randomSeed leaves no code and no value. Its only visible effect is on the samples drawn
        // afterwards.
        const auto result = functions.call("randomSeed", {}, nullptr);
        EXPECT_TRUE(result->code.empty());
        EXPECT_EQ(result->valueCount(), 0u);
    });
    // Sizes are compared first, so the inequality below is about the samples themselves and not
    // about a missing waveform.
    ASSERT_EQ(reseeded.size(), unseeded.size());
    // Equal only if the platform's source gave 5489 itself.
    EXPECT_NE(reseeded, unseeded);
}

}  // namespace
