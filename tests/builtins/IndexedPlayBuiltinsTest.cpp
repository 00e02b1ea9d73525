/*
 * Calls playWaveIndexed, playAuxWave, playDIOWave and prefetchIndexed on PlayHarness objects with
 * waves added beforehand, then checks the play nodes, the codes and the exact refusals. A constant
 * offset becomes an eSETVAR node with its offset register, linked before the ePLAY node, whereas a
 * var offset goes to the play node unchanged. The refusals are looked up by message text and by
 * the zero-based argument number that CustomFunctionsValueException carries.
 */
#include "PlayFixture.hpp"

#include "asm/NodeType.hpp"
#include "builtins/CustomFunctionsException.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::playtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The offset 0 is loaded into a register other than R0 by a setvar node, and the play node after
// it reads the same register. This takes three or more commands in all. The rate stays negative
// when none is given.
TEST(PlayWaveIndexed, ConstantOffsetSetsAnOffsetRegisterBeforeThePlay)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 128);
    const auto result = melka.call("playWaveIndexed", {wave("w"), number(0), number(64)});
    ASSERT_TRUE(result->node);
    EXPECT_EQ(result->node->type, eSETVAR);
    const AsmRegister offset = result->node->indexOffsetReg;
    EXPECT_NE(offset, kR0);
    const auto play = result->node->next;
    ASSERT_TRUE(play);
    EXPECT_EQ(play->type, ePLAY);
    EXPECT_EQ(play->indexOffsetReg, offset);
    EXPECT_EQ(play->length, 64);
    EXPECT_LT(play->config.rate, 0);
    EXPECT_GE(result->code.size(), 3u);
}

// With a var offset there is no setvar node: the play takes register 7 directly, in one command.
TEST(PlayWaveIndexed, VarOffsetPlaysFromItsRegister)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 128);
    const auto result = melka.call("playWaveIndexed", {wave("w"), runtimeVar(), number(64)});
    ASSERT_TRUE(result->node);
    EXPECT_EQ(result->node->type, ePLAY);
    EXPECT_EQ(result->node->indexOffsetReg, AsmRegister(7));
    EXPECT_EQ(result->code.size(), 1u);
}

// argumentNumber counts from 0, so the wave is 0, the offset 1, the length 2 and the rate 3.
struct RefusedCase {
    std::vector<EvalResultValue> arguments;
    const char* message;
    int64_t argumentNumber;  // -1: no argument named
};

class PlayWaveIndexedRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PlayWaveIndexedRefuses, WithTheMessageAndPlace)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 128);
    melka.addWave("w2", 128);
    // The value exception is caught first, so its argument number is checked whenever that is the
    // exception thrown. Any other CustomFunctionsException has to come from a case with -1.
    try {
        melka.call("playWaveIndexed", GetParam().arguments);
        FAIL() << "accepted";
    } catch (const CustomFunctionsValueException& e) {
        EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
        EXPECT_EQ(e.argumentNumber, GetParam().argumentNumber);
    } catch (const CustomFunctionsException& e) {
        EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
        EXPECT_EQ(-1, GetParam().argumentNumber);
    }
}

// With the 128-sample "w": offset 100 plus length 64 gives 164 > 128, a length error at argument
// 2. Offset 200 > 128 gives an offset error at 1. A negative offset or length gets the same
// message as one that is too large. A var length is refused without an argument number.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayWaveIndexedRefuses,
    ::testing::Values(
        RefusedCase{{wave("w"), number(100), number(64)}, "length is too long for the given offset", 2},
        RefusedCase{{wave("w"), number(200), number(8)}, "offset is higher than the waveform length itself", 1},
        RefusedCase{{wave("w"), number(0), number(200)}, "length is too long for the given offset", 2},
        // A rate after the length: the length error points at the rate.
        RefusedCase{{wave("w"), number(100), number(64), number(1)}, "length is too long for the given offset", 3},
        RefusedCase{{wave("w"), number(-8), number(64)}, "offset is higher than the waveform length itself", 1},
        RefusedCase{{wave("w"), number(0), number(-64)}, "length is too long for the given offset", 2},
        RefusedCase{{wave("w"), number(0), runtimeVar()}, "expects the number of samples to play as a const", -1},
        RefusedCase{{wave("w"), number(0)}, "expects at least 3 argument(s), 2 arguments given", -1},
        RefusedCase{{wave("w"), wave("w2"), number(0)}, "expects an offset and a length", -1}));

// A zero length yields no code, just the warning.
TEST(PlayWaveIndexed, LengthZeroWarnsAndPlaysNothing)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 128);
    const auto result = melka.call("playWaveIndexed", {wave("w"), number(0), number(0)});
    EXPECT_THAT(result->code, IsEmpty());
    EXPECT_THAT(melka.warnings, ElementsAre("playWaveIndexed length is 0, no wave will be played"));
}

// A parameter length is not taken as zero: no code and no warning.
TEST(PlayWaveIndexed, ParameterLengthIsNoZeroLength)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 128);
    const auto result = melka.call("playWaveIndexed", {wave("w"), number(0), parameter(VarType::eCONST)});
    EXPECT_THAT(result->code, IsEmpty());
    EXPECT_THAT(melka.warnings, IsEmpty());
}

// A single aux wave plays as a 4-channel config on channel mask 1, with suppress 0x3FC3 and rate
// 5, and its length is 0.
TEST(PlayAuxWave, InterleavesTheAuxSlotsIntoOneChannel)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 64);
    const auto result = melka.call("playAuxWave", {wave("w")});
    ASSERT_TRUE(result->node);
    const Node& play = *result->node;
    EXPECT_EQ(play.type, ePLAY);
    EXPECT_TRUE(play.config.is4Channel);
    EXPECT_EQ(play.config.suppress, 0x3FC3u);
    EXPECT_EQ(play.config.rate, 5);
    EXPECT_EQ(play.config.channelMask, 1u);
    EXPECT_EQ(play.length, 0);
}

TEST(PlayAuxWave, RefusesRatesFasterThanTheAuxChannels)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 64);
    // Rate 7 gives config rate 5 while rate 6 throws. A number in front of the wave is refused.
    EXPECT_EQ(melka.call("playAuxWave", {wave("w"), number(7)})->node->config.rate, 5);
    EXPECT_THROW(melka.call("playAuxWave", {wave("w"), number(6)}), CustomFunctionsException);
    EXPECT_THROW(melka.call("playAuxWave", {number(5), wave("w")}), std::exception);
}

TEST(PlayAuxWave, FourWavesNeedNoZeros)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    // Pairing all four slots with a wave of its own means no "zeros" waveform gets added to the
    // front.
    for (const char* name : {"a", "b", "c", "d"}) {
        melka.addWave(name, 64);
    }
    const auto result = melka.call("playAuxWave", {number(1), wave("a"), number(2), wave("b"), number(3), wave("c"),
                                                   number(4), wave("d")});
    ASSERT_TRUE(result->node);
    EXPECT_FALSE(melka.front->getWaveform(std::string("zeros")));
}

// The aux channels play one-channel waves; the filler of a second channel
// names no wave.
TEST(PlayAuxWave, RefusesAMultiChannelWave)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    // The third argument of addWave makes "w2" a 2-channel wave.
    melka.addWave("w2", 64, 2);
    EXPECT_THROW(melka.call("playAuxWave", {wave("w2")}), std::exception);
    EXPECT_THROW(melka.call("playAuxWaveIndexed", {wave("w2"), number(0), number(32)}), std::exception);
}

TEST(PlayDioWave, NeedsARateAndSuppressesItsOwnBits)
{
    PlayHarness melka(AwgDeviceType::MELKA);
    melka.addWave("w", 64);
    // Without a rate the call is refused. With wave and rate the suppress is 0x1FFF, and a leading
    // number raises it to 0x3FFF. Any such call sets DIO as the external triggering.
    EXPECT_THROW(melka.call("playDIOWave", {wave("w")}), CustomFunctionsException);
    EXPECT_EQ(melka.call("playDIOWave", {wave("w"), number(2)})->node->config.suppress, 0x1FFFu);
    EXPECT_EQ(melka.call("playDIOWave", {number(2), wave("w"), number(3)})->node->config.suppress, 0x3FFFu);
    EXPECT_EQ(melka.functions->externalTriggering(), CustomFunctions::kDioTriggering);
}

TEST(PrefetchIndexed, EveryKindRefusesIt)
{
    // MELKA and VESKA both refuse the call, before the missing wave "w" comes into play.
    for (const AwgDeviceType kind : {AwgDeviceType::MELKA, AwgDeviceType::VESKA}) {
        PlayHarness harness(kind);
        EXPECT_THROW(harness.call("prefetchIndexed", {wave("w"), number(0), number(16)}), CustomFunctionsException);
    }
}

}  // namespace
