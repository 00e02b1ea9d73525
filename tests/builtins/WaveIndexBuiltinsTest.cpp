/*
 * Tests assignWaveIndex through PlayHarness. Each call takes a wave (or numbers and waves in
 * turn), a constant index and an optional new name. It fixes the index on the wave, marks the wave
 * for loading and returns one instruction with an eLOAD node. Refusals come as exceptions whose
 * text is matched in part. Name syntax is also checked on its own through isValidWaveName.
 */
#include "PlayFixture.hpp"

#include "asm/NodeType.hpp"
#include "builtins/CustomFunctionsException.hpp"
#include "builtins/WaveNameSyntax.hpp"
#include "wavetable/WavetableException.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::playtest;
using ::testing::HasSubstr;

namespace {

EvalResultValue text(const std::string& value)
{
    // A constant string argument; in the place after the index it is read as the new wave name.
    return {VarType::eSTRING, ValueKind::eNONE, Value(value), AsmRegister(-1)};
}

// A wave variable: unlike a string, never read as the new name.
EvalResultValue waveVariable(const std::string& name)
{
    return {VarType::eWAVE, ValueKind::eNONE, Value(name), AsmRegister(-1)};
}

TEST(AssignWaveIndex, FixesTheIndexAndLoadsTheWave)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    const auto w = melka.addWave("w", 64);
    const auto result = melka.call("assignWaveIndex", {wave("w"), number(5)});
    // On MELKA the wave also records a minimum length of 16 samples, and the node's first
    // per-device slot names the wave.
    EXPECT_EQ(w->waveIndex, 5);
    EXPECT_TRUE(w->load);
    EXPECT_NE(w->playConfig, 0);
    EXPECT_EQ(w->minLengthSamples, 16);
    ASSERT_EQ(result->code.size(), 1u);
    ASSERT_TRUE(result->node);
    EXPECT_EQ(result->node->type, eLOAD);
    EXPECT_EQ(result->node->wavesPerDev.at(0), std::optional<std::string>("w"));

    // The same index again changes nothing and loads again; another is refused.
    EXPECT_EQ(melka.call("assignWaveIndex", {wave("w"), number(5)})->code.size(), 1u);
    // A different index for a wave that already has one is a wavetable conflict, not an argument
    // error.
    EXPECT_THROW(melka.call("assignWaveIndex", {wave("w"), number(6)}), WavetableException);
}

TEST(AssignWaveIndex, RenamesTheCoresWave)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("a", 64);
    melka.addWave("b", 64);
    // Numbers and waves in turn, then index 7 and a name, make one new waveform 'pair' under that
    // index, and the load node names it instead of a or b.
    const auto result =
        melka.call("assignWaveIndex", {number(1), wave("a"), number(2), wave("b"), number(7), text("pair")});
    const auto pair = melka.front->getWaveform(std::string("pair"));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->waveIndex, 7);
    EXPECT_EQ(result->node->wavesPerDev.at(0), std::optional<std::string>("pair"));
}

// One refused argument list, and a substring of the message it must draw.
struct RefusedCase {
    std::vector<EvalResultValue> arguments;
    const char* message;
};

class AssignWaveIndexRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(AssignWaveIndexRefuses, WithTheMessage)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 64);
    melka.addWave("v", 64);
    try {
        melka.call("assignWaveIndex", GetParam().arguments);
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
    }
}

const std::string kLongName(100000, 'a');

// Names must start with a letter or an underscore, and may contain no '-', even after a valid
// 100000-character stretch. The index must be a constant number in range: -1 and -2 fail just as
// 16000 does. A lone string is no wave.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssignWaveIndexRefuses,
    ::testing::Values(RefusedCase{{}, "expects at least 2 argument(s), 0 arguments given"},
                      RefusedCase{{wave("w"), number(5), text("1x")}, "invalid waveform name"},
                      RefusedCase{{wave("w"), number(5), text("a-b")}, "invalid waveform name"},
                      RefusedCase{{wave("w"), number(5), text(kLongName + "-")}, "invalid waveform name"},
                      RefusedCase{{waveVariable("w")}, "only const waveform index allowed"},
                      RefusedCase{{wave("w"), text("x")}, "only const waveform index allowed"},
                      RefusedCase{{wave("w"), runtimeVar()}, "only const waveform index allowed"},
                      RefusedCase{{wave("w"), number(5), number(6)}, "unexpected arguments"},
                      RefusedCase{{wave("w"), number(16000)}, "waveform index exceeds wavetable size"},
                      // Negative indices reserve nothing before the table.
                      RefusedCase{{wave("w"), number(-1)}, "waveform index exceeds wavetable size"},
                      RefusedCase{{wave("w"), number(-2)}, "waveform index exceeds wavetable size"},
                      RefusedCase{{text("x")}, "expects the name of the waveform as a string or wave"}));

TEST(AssignWaveIndex, NamesAndIndicesAreUnique)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 64);
    melka.addWave("v", 64);
    melka.addWave("u", 64);
    melka.call("assignWaveIndex", {wave("w"), number(5), text("x")});
    // A second wave may not take the name 'x', which throws from the builtins. Reusing index 3
    // throws from the wavetable instead.
    EXPECT_THROW(melka.call("assignWaveIndex", {wave("v"), number(6), text("x")}), CustomFunctionsException);
    melka.call("assignWaveIndex", {wave("u"), number(3)});
    EXPECT_THROW(melka.call("assignWaveIndex", {wave("v"), number(3)}), WavetableException);
}

TEST(AssignWaveIndex, WarnsOfAShortWave)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    // A 12-sample wave is indexed anyway, with one warning that names its size.
    melka.addWave("w", 12);
    melka.call("assignWaveIndex", {wave("w"), number(1)});
    ASSERT_EQ(melka.warnings.size(), 1u);
    EXPECT_THAT(melka.warnings[0], HasSubstr("size 12"));
}

TEST(WaveNameSyntax, MatchesLettersDigitsAndUnderscores)
{
    EXPECT_TRUE(isValidWaveName("_a1"));
    EXPECT_TRUE(isValidWaveName("Wave_2"));
    EXPECT_FALSE(isValidWaveName(""));
    EXPECT_FALSE(isValidWaveName("2w"));
    EXPECT_FALSE(isValidWaveName("w.x"));
    // The syntax sets no length limit: 100000 letters pass.
    EXPECT_TRUE(isValidWaveName(kLongName));
}

}  // namespace
