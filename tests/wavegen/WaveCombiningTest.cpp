// join, interleave, interleaveWaves and grow: waves one after another, side
// by side, and made a given length.

#include "WaveOperandsFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::wavegentest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixture that also reaches the internal interleaveWaves and grow directly, next to the functions
// called by name.
class Combining : public WaveOperandsTest {
protected:
    // The internal functions as the play built-ins reach them.
    const Signal& interleaveWaves(const std::vector<Value>& args)
    {
        // Cached under the name "interleaveWaves", so equal argument lists give back the stored
        // result, as the language's functions do.
        return generator.callCached("interleaveWaves", args, [this](const std::vector<Value>& a) {
            return generator.interleaveWaves(a);
        })->signal;
    }

    const Signal& grow(const std::vector<Value>& args)
    {
        // Same caching as above, under the name "grow".
        return generator.callCached("grow", args, [this](const std::vector<Value>& a) { return generator.grow(a); })
            ->signal;
    }

    // Calls grow without the cache and turns whatever it throws into a Refusal. A value exception
    // carries its argument number; any other exception gets -1.
    Refusal refusedGrow(const std::vector<Value>& args)
    {
        try {
            generator.grow(args);
        } catch (const WaveformGeneratorValueException& e) {
            return {e.what(), e.argumentNumber};
        } catch (const WaveformGeneratorException& e) {
            return {e.what(), -1};
        }
        // Sentinel returned when grow accepts the arguments, so the comparison in the test fails.
        return {"no exception", -1};
    }
};

// Warning given whenever waves are filled up or cut to a common length.
const std::string kPadded =
    "the given waveforms are not of same length, shorter waveforms will be filled with zeros to match the length of "
    "the longest waveform";

}  // namespace

TEST_F(Combining, JoinPutsWavesOneAfterAnother)
{
    const Signal& joined = result("join", {wave({0.1, 0.2}, 1, {1, 0}), wave({0.3}, 1, {2})});
    EXPECT_EQ(joined.data, (Samples{0.1, 0.2, 0.3}));
    // Markers are concatenated with the samples: {1, 0} then {2}. The lines used are 1 | 2 = 3.
    EXPECT_EQ(joined.marker, (Bytes{1, 0, 2}));
    EXPECT_EQ(joined.markerBits, Bytes{3});
    EXPECT_EQ(joined.length, 3u);
    // An interpolation length of 0 is the same as none.
    const Value a = wave({0.0, 0.0});
    const Value b = wave({1.0});
    EXPECT_EQ(result("join", {a, b, n(0)}).data, result("join", {a, b}).data);
}

TEST_F(Combining, JoinMovesFromOneWaveToTheNextInTransitionFrames)
{
    // The 4 transition frames step from the last 0.0 to the next first 1.0 by 0.25, and then 1.0
    // is written again as the next wave's own frame. The transition markers are the neighbours' 1
    // | 2 = 3. Total 2 + 4 + 2 = 8 frames.
    const Signal& joined = result("join", {wave({0.5, 0.0}, 1, {0, 1}), wave({1.0, 0.5}, 1, {2, 0}), n(4)});
    EXPECT_EQ(joined.data, (Samples{0.5, 0.0, 0.25, 0.5, 0.75, 1.0, 1.0, 0.5}));
    EXPECT_EQ(joined.marker, (Bytes{0, 1, 3, 3, 3, 3, 2, 0}));
    EXPECT_EQ(joined.length, 8u);
    // Two channels: each channel moves on its own.
    const Signal& stereo = result("join", {wave({0.0, 1.0}, 2), wave({1.0, 0.0}, 2), n(2)});
    EXPECT_EQ(stereo.data, (Samples{0.0, 1.0, 0.5, 0.5, 1.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(stereo.channels, 2u);
}

TEST_F(Combining, JoinReadsNothingAfterTheInterpolationLength)
{
    // 0.0 to 1.0 over 2 frames gives 0.5 and 1.0, then b's 1.0. The fourth argument is never
    // looked at.
    const Signal& joined = result("join", {wave({0.0}), wave({1.0}), n(2), Value("not read")});
    EXPECT_EQ(joined.data, (Samples{0.0, 0.5, 1.0, 1.0}));
}

TEST_F(Combining, JoinNextToAWaveWithoutFramesHoldsTheLevelOfItsNeighbour)
{
    const Value empty = wave({});
    // With no frames on the left, the transition holds 0.5, the first level of the right wave.
    // With no frames on the right, it holds 0.5, the last level of the left wave. With no frames
    // on either side, it is zeros.
    EXPECT_EQ(result("join", {empty, wave({0.5, 1.0}), n(2)}).data, (Samples{0.5, 0.5, 0.5, 1.0}));
    EXPECT_EQ(result("join", {wave({0.5}), empty, n(2)}).data, (Samples{0.5, 0.5, 0.5}));
    EXPECT_EQ(result("join", {empty, empty, n(3)}).data, (Samples{0.0, 0.0, 0.0}));
}

TEST_F(Combining, JoinOfReserveOnlyWavesCountsTheTransitions)
{
    // 10 + 5 + 20 + 5 + 30 = 70 frames, with no samples made.
    const Signal& joined = result("join", {reserved(10), reserved(20, {1}), reserved(30), n(5)});
    EXPECT_TRUE(joined.reserveOnly);
    EXPECT_THAT(joined.data, IsEmpty());
    EXPECT_EQ(joined.length, 70u);
    EXPECT_EQ(joined.markerBits, Bytes{1});
    // Next to samples a reserve-only wave is silence.
    const Signal& mixed = result("join", {wave({1.0}), reserved(2)});
    EXPECT_EQ(mixed.data, (Samples{1.0, 0.0, 0.0}));
    EXPECT_FALSE(mixed.reserveOnly);
}

TEST_F(Combining, InterleaveAlternatesTheSamplesOfItsWaves)
{
    // One channel alternates a0, b0, a1, b1, and the markers move with their samples.
    const Signal& one = result("interleave", {wave({0.1, 0.2}, 1, {1, 0}), wave({0.3, 0.4}, 1, {0, 2})});
    EXPECT_EQ(one.data, (Samples{0.1, 0.3, 0.2, 0.4}));
    EXPECT_EQ(one.marker, (Bytes{1, 0, 0, 2}));
    EXPECT_EQ(one.channels, 1u);
    EXPECT_EQ(one.length, 4u);
    // One channel carries the marker lines of every wave.
    EXPECT_EQ(one.markerBits, Bytes{3});
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(Combining, InterleaveFillsShortWavesWithZerosUpToTheMinimumLength)
{
    // Both waves are filled with zeros up to 3 frames, (0.1, 0, 0) and (0.2, 0.3, 0), then
    // alternated into 6 samples.
    const Signal& padded = result("interleave", {wave({0.1}), wave({0.2, 0.3}), n(3)});
    EXPECT_EQ(padded.data, (Samples{0.1, 0.2, 0.0, 0.3, 0.0, 0.0}));
    EXPECT_EQ(padded.length, 6u);
    EXPECT_THAT(warnings, ElementsAre(kPadded));
    // A real in the last place is no minimum length but a wave argument.
    EXPECT_EQ(refusal("interleave", {wave({0.1}), wave({0.2}), Value(3.0)}),
              (Refusal{"function 'interleave' expects just waveforms (string or wave) as arguments"}));
}

TEST_F(Combining, InterleaveOfReserveOnlyWavesIsReserveOnly)
{
    // 50 + 50 samples on one channel. The marker lines are 0 | 2 = 2.
    const Signal& reservedOnly = result("interleave", {reserved(50), reserved(50, {2})});
    EXPECT_TRUE(reservedOnly.reserveOnly);
    EXPECT_EQ(reservedOnly.length, 100u);
    EXPECT_EQ(reservedOnly.markerBits, Bytes{2});
}

TEST_F(Combining, InterleaveWavesKeepsEveryChannel)
{
    // A 2-channel and a 1-channel wave give 3 channels. The mono wave is filled to the minimum of
    // 2 frames with 0.0, and each channel keeps its own marker lines.
    const Signal& waves = interleaveWaves({wave({0.1, 0.2, 0.3, 0.4}, 2, {1, 0, 0, 0}), wave({0.5}, 1, {2}), n(2)});
    EXPECT_EQ(waves.channels, 3u);
    EXPECT_EQ(waves.length, 2u);
    EXPECT_EQ(waves.data, (Samples{0.1, 0.2, 0.5, 0.3, 0.4, 0.0}));
    EXPECT_EQ(waves.markerBits, (Bytes{1, 0, 2}));
    EXPECT_THAT(warnings, ElementsAre(kPadded));
}

TEST_F(Combining, PlayedWavesGiveAnEmptyWaveAChannelOfZeros)
{
    const Value empty = add(Signal(Samples{}, Bytes{}, Bytes{}));
    const Value w = wave({0.1, 0.2}, 1, {1, 0});
    // The empty wave becomes a channel of zeros at the longer wave's length of 2 frames. The 1 on
    // the second channel's first frame is w's marker.
    const Signal sideBySide = generator.interleavePlayed({empty, w, n(0)}, false);
    EXPECT_EQ(sideBySide.channels, 2u);
    EXPECT_EQ(sideBySide.length, 2u);
    EXPECT_EQ(sideBySide.data, (Samples{0.0, 0.1, 0.0, 0.2}));
    EXPECT_EQ(markerBytes(sideBySide), (Bytes{0, 1, 0, 0}));
    EXPECT_EQ(sideBySide.markerBits, (Bytes{0, 1}));
    EXPECT_THAT(warnings, ElementsAre(kPadded));

    // With true, both waves share one channel, w's samples alternating with the empty wave's
    // zeros.
    const Signal folded = generator.interleavePlayed({w, empty}, true);
    EXPECT_EQ(folded.channels, 1u);
    EXPECT_EQ(folded.data, (Samples{0.1, 0.0, 0.2, 0.0}));

    // The zero-length reserve-only wave still gets its own channel, filled up to length 4.
    const Signal reservedOnly = generator.interleavePlayed({reserved(0, {}), reserved(4)}, false);
    EXPECT_TRUE(reservedOnly.reserveOnly);
    EXPECT_EQ(reservedOnly.channels, 2u);
    EXPECT_EQ(reservedOnly.length, 4u);

    // The language's interleave leaves an empty wave without a channel.
    EXPECT_EQ(interleaveWaves({empty, w}).channels, 1u);
}

TEST_F(Combining, GrowFillsUpOrCutsAndAlwaysWarns)
{
    // Three stereo frames with marker 1 on the left and 2 on the right of the first frame.
    const Value w = wave({0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 2, {1, 2, 0, 0, 0, 0});
    const Signal& grown = grow({w, n(5)});
    // 5 frames × 2 channels = 10 samples: the 6 given samples and 4 zeros, with zero markers.
    EXPECT_EQ(grown.data, (Samples{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0, 0, 0, 0}));
    EXPECT_EQ(grown.marker, (Bytes{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(grown.markerBits, (Bytes{1, 2}));
    EXPECT_EQ(grown.length, 5u);
    // Growing to 1 frame cuts down to the first stereo frame. The warning comes both when filling
    // up and when cutting.
    EXPECT_EQ(grow({w, n(1)}).data, (Samples{0.1, 0.2}));
    EXPECT_THAT(warnings, ElementsAre(kPadded, kPadded));
    // A reserve-only wave is only given the new length; no samples are made.
    const Signal& grownReserve = grow({reserved(3, {1}), n(8)});
    EXPECT_TRUE(grownReserve.reserveOnly);
    EXPECT_EQ(grownReserve.length, 8u);
}

TEST_F(Combining, GrowRefusesWhatThePlayBuiltinsNeverPass)
{
    const Value w = wave({0.1});
    EXPECT_EQ(refusedGrow({w}), (Refusal{"function 'grow' expects at least 2 argument(s), 1 arguments given"}));
    EXPECT_EQ(refusedGrow({n(1), n(2)}), (Refusal{"function 'grow' expects a string or wave as first argument"}));
    EXPECT_EQ(refusedGrow({w, Value(2.0)}), (Refusal{"function 'grow' expects a const as second argument"}));
    EXPECT_EQ(refusedGrow({Value("none"), n(2)}), (Refusal{"tried to 'grow' the unknown waveform 'none'", 1}));
    EXPECT_EQ(refusedGrow({w, n(-1)}), (Refusal{"argument 2 (length) of grow must be positive", 2}));
}
