/*
 * Calls the play builtins (playWave, playWaveNow, playWaveDigTrigger, prefetch) through a
 * PlayHarness and inspects the placeholder each call returns rather than final code: the node's
 * type, play config, length and the per-core wave names in wavesPerDev. Cases cover channel masks,
 * generated waves shared by equal calls or grown across a core group, cores that play nothing,
 * parameter arguments that defer code, and refusals. The length helpers that turn samples into
 * cycles and align or extend lengths are called directly on the harness's functions. The last
 * tests cover node chaining, wave identities set apart after a call, and wave-name lists.
 */
#include "PlayFixture.hpp"

#include "asm/NodeType.hpp"
#include "asm/WaveNames.hpp"

#include <gmock/gmock.h>

#include <limits>
#include <optional>

using namespace velora;
using namespace velora::playtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// What a play call left behind: its single placeholder and node.
struct Placeholder {
    // Each checked call must return a void result with code whose first record points at the same
    // node as the result. The if keeps front() off an empty list, since a failed EXPECT does not
    // stop the test.
    explicit Placeholder(const EvalResultsHandle& result) : result(result)
    {
        EXPECT_EQ(result->getVarType(), VarType::eVOID);
        EXPECT_FALSE(result->code.empty());
        node = result->node;
        EXPECT_TRUE(node);
        if (!result->code.empty()) {
            EXPECT_EQ(result->code.front().node, node);
        }
    }

    EvalResultsHandle result;
    std::shared_ptr<Node> node;
};

// Builds the optional form of a name so matchers compare it directly with wavesPerDev entries.
std::optional<std::string> named(const char* name)
{
    return std::string(name);
}

struct PlayCase {
    std::vector<EvalResultValue> arguments;
    // Bits the call clears: the cases fit bit channel − 1 for the first entry and bit channel + 6
    // for a second one.
    uint32_t suppress;
    // One bit per entry with a named wave: 1 for one entry, 3 for two, 2 when the first entry is
    // unnamed.
    uint32_t channelMask;
};

class PlayMasks : public ::testing::TestWithParam<PlayCase> {};

// One-channel waves w (64 samples) and w1 (32), the two-channel w2 (64).
TEST_P(PlayMasks, ClearTheBitsOfThePlayedChannels)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 64);
    melka.addWave("w1", 32);
    melka.addWave("w2", 64, 2);
    const Placeholder play(melka.call("playWave", GetParam().arguments));
    ASSERT_TRUE(play.node);
    EXPECT_EQ(play.node->type, ePLAY);
    EXPECT_EQ(play.node->config.suppress, GetParam().suppress);
    EXPECT_EQ(play.node->config.channelMask, GetParam().channelMask);
    // The node length is 64, the longest wave, in every case, including those that also play w1 of
    // 32 samples.
    EXPECT_EQ(play.node->length, 64);
}

// Worked from the cases: channel 2 alone gives 0x3FFE & ~0x2 = 0x3FFD. A second entry on channel 2
// clears 0x100, giving 0x3EFE, and on channel 1 it clears 0x80, giving 0x3F7E. An unnamed first
// entry clears nothing, giving 0x3EFF.
INSTANTIATE_TEST_SUITE_P(
    PlayWave, PlayMasks,
    ::testing::Values(PlayCase{{wave("w")}, 0x3FFE, 1}, PlayCase{{number(2), wave("w")}, 0x3FFD, 1},
                      PlayCase{{number(1), number(2), wave("w")}, 0x3FFC, 1},
                      // The filler of channel 2 is the second entry.
                      PlayCase{{wave("w2")}, 0x3EFE, 3},
                      PlayCase{{number(1), wave(""), number(2), wave("w")}, 0x3EFF, 2},
                      // Two waves: the core plays one wave of both.
                      PlayCase{{number(1), wave("w1"), number(2), wave("w")}, 0x3EFE, 3},
                      PlayCase{{number(1), wave("w1"), number(1), wave("w")}, 0x3F7E, 3}));

TEST(PlayWave, TwoWavesPlayOneGeneratedWaveSharedByEqualCalls)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w1", 64);
    melka.addWave("w2", 32);
    const Placeholder first(melka.call("playWave", {number(1), wave("w1"), number(2), wave("w2")}));
    // The generated wave is looked up by the builtin's name, both wave names and 0. It has two
    // channels and the longer length, 64.
    const auto both = melka.front->findGeneratedWaveform("playWave", {Value("w1"), Value("w2"), Value(int32_t{0})});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->getChannels(), 2u);
    EXPECT_EQ(both->signal.length, 64u);
    EXPECT_THAT(first.node->wavesPerDev, ElementsAre(std::optional<std::string>(both->name)));
    EXPECT_TRUE(both->load);

    const Placeholder again(melka.call("playWave", {number(1), wave("w1"), number(2), wave("w2")}));
    EXPECT_EQ(again.node->wavesPerDev, first.node->wavesPerDev);
    // The equal second call reuses the same generated wave, raising its use count to 2 instead of
    // generating another.
    EXPECT_EQ(both->useCount, 2);
}

// Every core of a group plays as long as the longest wave; the waves of the
// other cores stay out of the program's wave table.
TEST(PlayWave, TheWavesOfAGroupAreGrownToTheLongest)
{
    // Two cores, this program for index 0; channel 3 is the second core's first channel.
    PlayHarness first({AwgDeviceType::VESKA, 2, 0});
    first.addWave("short", 32);
    first.addWave("long", 64);
    const Placeholder own(first.call("playWave", {number(1), wave("short"), number(3), wave("long")}));
    // short is grown to 64 samples through a wave generated under the key ("short", 64); long is
    // used by its own name.
    const auto grown = first.front->findGeneratedWaveform("playWave", {Value("short"), Value(int32_t{64})});
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->signal.length, 64u);
    EXPECT_THAT(own.node->wavesPerDev, ElementsAre(std::optional<std::string>(grown->name), named("long")));
    EXPECT_EQ(own.node->length, 64);

    PlayHarness second({AwgDeviceType::VESKA, 2, 0});
    second.addWave("short", 32);
    second.addWave("long", 64);
    const Placeholder other(second.call("playWave", {number(1), wave("long"), number(3), wave("short")}));
    ASSERT_EQ(other.node->wavesPerDev.size(), 2u);
    EXPECT_EQ(other.node->wavesPerDev[0], named("long"));
    ASSERT_TRUE(other.node->wavesPerDev[1]);
    // The other core's slot holds a name, but this program's front has no wave under it.
    EXPECT_FALSE(second.front->getWaveform(other.node->wavesPerDev[1]));
}

TEST(PlayWave, AShortWaveWarnsAndPlaysItsOwnLength)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    const auto w = melka.addWave("w", 10);
    // 10 samples is below MELKA's 16-sample minimum: a warning, yet the node keeps the length 10.
    const Placeholder play(melka.call("playWave", {wave("w")}));
    ASSERT_TRUE(play.node);
    EXPECT_EQ(play.result->code.size(), 1u);
    EXPECT_EQ(play.node->length, 10);
    EXPECT_EQ(play.node->config.rate, -1);
    EXPECT_EQ(play.node->config.trigger, 0u);
    EXPECT_FALSE(play.node->config.now);
    EXPECT_EQ(play.node->deviceIndex, 0);
    EXPECT_THAT(play.node->wavesPerDev, ElementsAre(named("w")));
    // The fields a plain call leaves at their defaults: no rate, trigger, now flag, offset or
    // length register.
    EXPECT_EQ(play.node->indexOffsetReg, kR0);
    EXPECT_FALSE(play.node->lengthReg.isValid());
    EXPECT_TRUE(w->load);
    EXPECT_THAT(melka.warnings, ElementsAre("waveform 'w' size 10 is below the minimal waveform length and will "
                                            "be zero-extended to 16 samples"));
}

TEST(PlayWave, RateNowAndTriggerReachThePlayConfig)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 32);
    // A number after the wave is taken as the rate as given.
    EXPECT_EQ(Placeholder(melka.call("playWave", {wave("w"), number(3)})).node->config.rate, 3);
    EXPECT_TRUE(Placeholder(melka.call("playWaveNow", {wave("w")})).node->config.now);

    PlayHarness veska(AwgDeviceType::VESKA);
    veska.addWave("w", 128);
    // Trigger index first, then wave, then rate. w has 128 samples, the dig-trigger minimum, so
    // nothing warns.
    const Placeholder triggered(veska.call("playWaveDigTrigger", {number(2), wave("w"), number(1)}));
    EXPECT_EQ(triggered.node->config.trigger, 2u);
    EXPECT_EQ(triggered.node->config.rate, 1);
    EXPECT_THAT(veska.warnings, IsEmpty());
}

TEST(PlayWave, AParameterArgumentGivesNoCode)
{
    PlayHarness veska(AwgDeviceType::VESKA);
    veska.addWave("w", 128);
    for (const auto& [name, arguments] : std::vector<std::pair<std::string, std::vector<EvalResultValue>>>{
             {"playWave", {number(1), parameter(VarType::eWAVE)}},
             {"prefetch", {parameter(VarType::eWAVE)}},
             // A trigger input that is a parameter is not known yet either.
             {"playWaveDigTrigger", {parameter(VarType::eCONST), wave("w")}}}) {
        // A parameter argument defers the call: no records, no node, and a void result.
        const auto result = veska.call(name, arguments);
        EXPECT_TRUE(result->code.empty()) << name;
        EXPECT_FALSE(result->node) << name;
        EXPECT_EQ(result->getVarType(), VarType::eVOID) << name;
    }
}

struct ErrorCase {
    AwgDeviceType kind;
    std::string name;
    std::vector<EvalResultValue> arguments;
    std::string message;
};

class PlayErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PlayErrors, RefuseTheCall)
{
    const ErrorCase& c = GetParam();
    PlayHarness play(c.kind);
    // 100 samples is below playWaveDigTrigger's 128 on VESKA, and that case is refused rather than
    // extended.
    play.addWave("w", 100);
    try {
        play.call(c.name, c.arguments);
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        // Only the message is compared; any std::exception type is accepted.
        EXPECT_EQ(e.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlayBuiltins, PlayErrors,
    ::testing::Values(
        ErrorCase{AwgDeviceType::MELKA, "playWave", {},
                  "function 'playWave' expects at least 1 argument(s), 0 arguments given"},
        ErrorCase{AwgDeviceType::MELKA, "playWave", {wave("w"), runtimeVar()},
                  "playWave sample rate can only be described with a const, not with a var"},
        ErrorCase{AwgDeviceType::VESKA, "prefetch", {wave("w"), runtimeVar()},
                  "prefetch sample rate can only be described with a const, not with a var"},
        ErrorCase{AwgDeviceType::VESKA, "playWaveDigTrigger", {number(3), wave("w")},
                  "'playWaveDigTrigger' index must be 1 or 2"},
        ErrorCase{AwgDeviceType::VESKA, "playWaveDigTrigger", {runtimeVar(), wave("w")},
                  "function 'playWaveDigTrigger' expects (const) as argument"},
        ErrorCase{AwgDeviceType::VESKA, "playWaveDigTrigger", {number(1), wave("w")},
                  "minimal waveform length for playWaveDigTrigger() command is 128 samples"},
        ErrorCase{AwgDeviceType::MELKA, "playWaveDigTrigger", {number(1), wave("w")},
                  "function 'playWaveDigTrigger' not supported on MELKA devices"},
        ErrorCase{AwgDeviceType::LUNDEA, "prefetch", {wave("w")},
                  "function 'prefetch' not supported on LUNDEA devices"}));

TEST(PlayWaveDigTrigger, CountsPositionsInTheCallAsWritten)
{
    PlayHarness veska(AwgDeviceType::VESKA);
    try {
        veska.call("playWaveDigTrigger", {number(1), wave("missing")});
        FAIL() << "accepted";
    } catch (const CustomFunctionsValueException& e) {
        EXPECT_STREQ(e.what(), "waveform 'missing' does not exist");
        // The trigger index is argument 0, so the wave is blamed as argument 1.
        EXPECT_EQ(e.argumentNumber, 1);
    }
}

TEST(PlayWaveDigTrigger, IsRefusedInMultiCoreMode)
{
    // No wave is added: the multi-core refusal comes before any wave lookup.
    PlayHarness veska({AwgDeviceType::VESKA, 2});
    EXPECT_THROW(
        {
            try {
                veska.call("playWaveDigTrigger", {number(1), wave("w")});
            } catch (const CustomFunctionsException& e) {
                EXPECT_STREQ(e.what(), "function 'playWaveDigTrigger' is not supported in multi-core mode");
                throw;
            }
        },
        CustomFunctionsException);
}

TEST(Prefetch, EmitsOnePlainLoadOfTheWave)
{
    PlayHarness veska(AwgDeviceType::VESKA);
    const auto w = veska.addWave("w", 48);
    const Placeholder load(veska.call("prefetch", {wave("w")}));
    ASSERT_TRUE(load.node);
    EXPECT_EQ(load.result->code.size(), 1u);
    EXPECT_EQ(load.node->type, ePLAINLOAD);
    EXPECT_EQ(load.node->length, 48);
    EXPECT_THAT(load.node->wavesPerDev, ElementsAre(named("w")));
    // A prefetch is a single plain load with no node chained behind it, and it marks w for
    // loading.
    EXPECT_FALSE(load.node->next);
    EXPECT_TRUE(w->load);
}

TEST(Prefetch, NothingForACoreWithoutWaveAndRefusedWithoutPreload)
{
    PlayHarness second({AwgDeviceType::VESKA, 2, 1});
    second.addWave("w", 48);
    // Core 1 of a two-core group: channel 1 belongs to core 0, so this core gets neither code nor
    // node.
    const auto nothing = second.call("prefetch", {number(1), wave("w")});
    EXPECT_TRUE(nothing->code.empty());
    EXPECT_FALSE(nothing->node);

    PlayHarness veska(AwgDeviceType::VESKA);
    veska.addWave("w", 48);
    // With devicePropsFlag cleared, prefetch is refused outright instead of emitting a load.
    veska.config.devicePropsFlag = false;
    try {
        veska.call("prefetch", {wave("w")});
        FAIL() << "accepted";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "explicit prefetch is not supported on this HW type");
    }
}

// Two cores, this program for the second: when it plays nothing, it waits
// as long as the first plays, on a kind whose cores do not stream.
TEST(PlayWave, ACoreWithoutWaveWaitsInstead)
{
    PlayHarness melka({AwgDeviceType::MELKA, 2, 1});
    melka.addWave("w", 64);
    const Placeholder dummy(melka.call("playWave", {number(1), wave("w")}));
    ASSERT_TRUE(dummy.node);
    EXPECT_EQ(dummy.node->type, eDUMMYPLAY);
    EXPECT_THAT(dummy.node->wavesPerDev, ElementsAre(named("w"), std::nullopt));
    EXPECT_EQ(dummy.node->deviceIndex, 1);
    ASSERT_EQ(dummy.result->code.size(), 3u);
    // 16 is the MELKA cycle count for 64 samples, as PlayCycles pins; it is stored to make the
    // wait.
    EXPECT_EQ(dummy.result->code[1].command.toString(false), "\taddi R1, R0, 16");
    EXPECT_EQ(dummy.result->code[2].command.toString(false), "\tst R1, 30");
    // Zeros of the played length are generated and marked for loading for the dummy play.
    const auto zeros = melka.front->findGeneratedWaveform("zeros", {Value(int32_t{64})});
    ASSERT_TRUE(zeros);
    EXPECT_TRUE(zeros->load);

    // A streaming kind plays an empty play instead.
    PlayHarness veska({AwgDeviceType::VESKA, 2, 1});
    veska.addWave("w", 64);
    const Placeholder empty(veska.call("playWave", {number(1), wave("w")}));
    // On VESKA no wait is emitted: an ordinary play flagged dummy with an empty channel mask.
    EXPECT_EQ(empty.node->type, ePLAY);
    EXPECT_TRUE(empty.node->config.dummy);
    EXPECT_EQ(empty.node->config.channelMask, 0u);
}

struct CyclesCase {
    AwgDeviceType kind;
    int32_t length;
    int32_t rate;
    int32_t cycles;
};

class PlayCycles : public ::testing::TestWithParam<CyclesCase> {};

TEST_P(PlayCycles, CountFourSamplesOrEightOnVeska)
{
    const CyclesCase& c = GetParam();
    PlayHarness play(c.kind);
    // MELKA counts 64 samples as 16 cycles and VESKA as 5; rate -1 counts the same as rate 0.
    EXPECT_EQ(play.functions->playLengthToCycles(c.length, c.rate), c.cycles);
}

INSTANTIATE_TEST_SUITE_P(
    PlayLengths, PlayCycles,
    ::testing::Values(CyclesCase{AwgDeviceType::MELKA, 64, 0, 16}, CyclesCase{AwgDeviceType::VESKA, 64, 0, 5},
                      CyclesCase{AwgDeviceType::MELKA, 64, 2, 67}, CyclesCase{AwgDeviceType::VESKA, 2, 0, 0},
                      CyclesCase{AwgDeviceType::MELKA, 64, -1, 16},
                      // Wide enough for the largest length at rate 0 and far rates of short plays.
                      CyclesCase{AwgDeviceType::MELKA, std::numeric_limits<int32_t>::max(), 0, 536870912},
                      CyclesCase{AwgDeviceType::MELKA, 1, 29, 536870912},
                      CyclesCase{AwgDeviceType::VESKA, 1, 30, 1073741821}));

TEST(PlayLengths, CyclesBeyond32BitsAreOutOfRange)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    for (const auto& [length, rate] : std::vector<std::pair<int32_t, int32_t>>{
             {64, 30}, {std::numeric_limits<int32_t>::max(), 3}, {16, 200}}) {
        try {
            melka.functions->playLengthToCycles(length, rate);
            FAIL() << length << " at " << rate;
        } catch (const CustomFunctionsException& e) {
            // The message carries the full value, not a wrapped one, as the exact check below
            // shows.
            EXPECT_THAT(e.what(), ::testing::EndsWith("is out of range for 32 bits"));
        }
    }
    // One case repeated to pin its exact message; the loop above already required the throw.
    try {
        melka.functions->playLengthToCycles(64, 30);
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "value 17985175552 is out of range for 32 bits");
    }
}

TEST(PlayLengths, AlignAndMinimumWarn)
{
    PlayHarness veska(AwgDeviceType::VESKA);
    // VESKA aligns to 16 samples with a minimum of 32: 20 becomes 32 and 10 becomes 32, while 48
    // and 40 pass unchanged. Only changed lengths warn.
    EXPECT_EQ(veska.functions->alignPlayLength(20), 32);
    EXPECT_EQ(veska.functions->alignPlayLength(48), 48);
    EXPECT_EQ(veska.functions->checkMinPlayLength(10), 32);
    EXPECT_EQ(veska.functions->checkMinPlayLength(40), 40);
    EXPECT_THAT(veska.warnings,
                ElementsAre("play length 20 is not aligned to 16 samples and will be extended to 32 samples",
                            "play length 10 is below minimum of 32 samples, will be extended"));
    try {
        // INT32_MAX rounds up to 2147483648, which no longer fits and is refused.
        veska.functions->alignPlayLength(std::numeric_limits<int32_t>::max());
        FAIL() << "accepted";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "value 2147483648 is out of range for 32 bits");
    }
}

TEST(PlayLengths, WaveLengthWarnings)
{
    PlayHarness veska(AwgDeviceType::VESKA);
    veska.functions->checkWaveformLength(veska.addWave("short", 20), 32);
    const auto unaligned = veska.addWave("unaligned", 40);
    veska.functions->checkWaveformLength(unaligned, 32);
    // Raising the wave's own minimum to 64 changes the extension target from 48 to 64.
    unaligned->minLengthSamples = 64;
    veska.functions->checkWaveformLength(unaligned, 32);
    veska.functions->checkWaveformLength(veska.addWave("aligned", 48), 32);
    // A null wave and the aligned 48-sample wave add no warning.
    veska.functions->checkWaveformLength(nullptr, 32);
    EXPECT_THAT(veska.warnings,
                ElementsAre("waveform 'short' size 20 is below the minimal waveform length and will be zero-extended "
                            "to 32 samples",
                            "waveform 'unaligned' size 40 is not aligned to 16 samples and will be zero-extended to 48 "
                            "samples",
                            "waveform 'unaligned' size 40 is not aligned to 16 samples and will be zero-extended to 64 "
                            "samples"));
}

TEST(LinkNode, ChainsASecondNodeBehindTheFirst)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    EvalResults result;
    const auto first = melka.asmCommands->placeholderSetVar(AsmRegister(3)).node;
    const auto second = melka.asmCommands->placeholderLoad().node;
    // The first link sets the result's node. A later link is appended as that node's next, and the
    // result keeps pointing at the first.
    result.linkNode(first);
    EXPECT_EQ(result.node, first);
    result.linkNode(second);
    EXPECT_EQ(result.node, first);
    EXPECT_EQ(first->next, second);
}

// Two equal generator calls share one wave: the first call's value is
// identity 0, the second's identity 1. A store through one of them sets it
// apart; every core's slot of a node made through it follows, and no other.
TEST(PlayWave, TheSlotsOfAGroupFollowTheIdentityTheyWereGivenThrough)
{
    const auto identityOf = [](const std::shared_ptr<WaveformFront>& shared, uint32_t identity) {
        // A wave value with no register, -1, that carries only the shared wave's name and the
        // given identity.
        return EvalResultValue{VarType::eWAVE, ValueKind::eNONE, Value(shared->name), AsmRegister(-1), identity};
    };
    // Both core programs of the group must resolve the slots alike.
    for (const int32_t current : {0, 1}) {
        SCOPED_TRACE(current);
        PlayHarness group({AwgDeviceType::MELKA, 2, current});
        const auto shared = group.generator->call("ones", {Value(int32_t{32})});
        // Equal generator calls return the same front, so both values name one wave.
        ASSERT_EQ(group.generator->call("ones", {Value(int32_t{32})}), shared);
        const EvalResultValue first = identityOf(shared, 0);
        const EvalResultValue second = identityOf(shared, 1);

        // Core 0 plays the first, core 1 the second; then core 0 alone
        // plays the second, which the program of core 1 names in the node
        // of the wait that stands for it.
        const Placeholder both(group.call("playWave", {number(1), first, number(3), second}));
        const Placeholder alone(group.call("playWave", {number(1), second}));
        // The split happens after both play calls, so the slots follow it by identity, not by the
        // name the wave had at call time.
        const auto copy = group.front->setIdentityApart(shared, 1);
        ASSERT_NE(copy, shared);
        EXPECT_THAT(both.node->wavesPerDev, ElementsAre(std::optional(shared->name), std::optional(copy->name)));
        EXPECT_THAT(alone.node->wavesPerDev, ElementsAre(std::optional(copy->name), std::nullopt));
    }
}

TEST(WaveNames, LeaveEmptySlotsEmpty)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    // Order is kept and a null entry becomes an empty slot.
    EXPECT_THAT(waveNamesOf({nullptr, melka.addWave("w", 16)}), ElementsAre(std::nullopt, named("w")));
}

}  // namespace
