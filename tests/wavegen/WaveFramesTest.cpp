// cut, flip and circshift: the frames of one wave in another order or number,
// also for waves without samples.

#include "WaveOperandsFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::wavegentest;

namespace {

// Fixture that adds a fixed five-frame stereo wave to reorder.
class Frames : public WaveOperandsTest {
protected:
    // Frames (0.0, 0.5), (0.1, 0.6), ... (0.4, 0.9) with marker 1 on frame 1.
    Value stereo()
    {
        return wave({0.0, 0.5, 0.1, 0.6, 0.2, 0.7, 0.3, 0.8, 0.4, 0.9}, 2, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0});
    }
};

// One call to a frame function: the integer arguments after the stereo wave, and the samples it
// must give.
struct FramesCase {
    const char* function;
    std::vector<int32_t> arguments;
    Samples expected;
};

}  // namespace

TEST_F(Frames, TakeTheFramesInTheirNewOrder)
{
    // cut takes frames from the first to the second position, including both, and reverses them
    // when from > to. circshift n moves frame n to the front: 5 is the length and changes nothing,
    // and 7 acts as 7 mod 5 = 2.
    const FramesCase cases[] = {
        {"cut", {2, 4}, {0.2, 0.7, 0.3, 0.8, 0.4, 0.9}},
        {"cut", {4, 2}, {0.4, 0.9, 0.3, 0.8, 0.2, 0.7}},
        {"cut", {0, 4}, {0.0, 0.5, 0.1, 0.6, 0.2, 0.7, 0.3, 0.8, 0.4, 0.9}},
        {"flip", {}, {0.4, 0.9, 0.3, 0.8, 0.2, 0.7, 0.1, 0.6, 0.0, 0.5}},
        {"circshift", {1}, {0.1, 0.6, 0.2, 0.7, 0.3, 0.8, 0.4, 0.9, 0.0, 0.5}},
        {"circshift", {5}, {0.0, 0.5, 0.1, 0.6, 0.2, 0.7, 0.3, 0.8, 0.4, 0.9}},
        {"circshift", {7}, {0.2, 0.7, 0.3, 0.8, 0.4, 0.9, 0.0, 0.5, 0.1, 0.6}},
        // Two channels times a large shift leave 32 bits; the rotation does not.
        {"circshift", {2147483647}, {0.2, 0.7, 0.3, 0.8, 0.4, 0.9, 0.0, 0.5, 0.1, 0.6}},
    };
    for (const FramesCase& c : cases) {
        std::vector<Value> args{stereo()};
        for (const int32_t a : c.arguments) {
            args.emplace_back(a);
        }
        const Signal& out = result(c.function, args);
        SCOPED_TRACE(c.function + ::testing::PrintToString(c.arguments));
        EXPECT_EQ(out.data, c.expected);
        EXPECT_EQ(out.channels, 2u);
        EXPECT_EQ(out.length, c.expected.size() / 2);
        // The marker lines stay {1, 1} even for cut 2..4, which does not contain the marked frame
        // 1.
        EXPECT_EQ(out.markerBits, (Bytes{1, 1}));
    }
}

TEST_F(Frames, CutFromAPositionToItselfIsTheEmptyWave)
{
    for (const Value& input : {stereo(), reserved(10, {1})}) {
        // Unlike a range like 2..4, a cut from 3 to 3 gives no frames. The result has 0 channels
        // and no marker lines, samples or reserve-only alike.
        const Signal& out = result("cut", {input, n(3), n(3)});
        SCOPED_TRACE(out.reserveOnly);
        EXPECT_TRUE(out.data.empty());
        EXPECT_TRUE(out.marker.empty());
        EXPECT_TRUE(out.markerBits.empty());
        EXPECT_EQ(out.channels, 0u);
        EXPECT_EQ(out.length, 0u);
    }
    // The empty result keeps the input's kind: samples or reserve-only.
    EXPECT_FALSE(result("cut", {stereo(), n(3), n(3)}).reserveOnly);
    EXPECT_TRUE(result("cut", {reserved(10, {1}), n(3), n(3)}).reserveOnly);
}

TEST_F(Frames, EveryFrameKeepsItsMarkers)
{
    const Value w = wave({0.1, 0.2, 0.3}, 1, {1, 2, 0});
    // Reversing the frames reverses their markers, {1, 2, 0} to {0, 2, 1}.
    EXPECT_EQ(result("flip", {w}).marker, (Bytes{0, 2, 1}));
    // Frames 2 then 1 carry markers 0 and 2.
    EXPECT_EQ(result("cut", {w, n(2), n(1)}).marker, (Bytes{0, 2}));
    // Shifting by 2 puts frames 2, 0, 1 in order, with markers 0, 1, 2.
    EXPECT_EQ(result("circshift", {w, n(2)}).marker, (Bytes{0, 1, 2}));
}

TEST_F(Frames, WavesWithoutSamplesComeBackEmpty)
{
    const Value empty = wave({});
    for (const char* function : {"flip", "circshift"}) {
        std::vector<Value> args{empty};
        if (std::string(function) == "circshift") {
            args.push_back(n(3));
        }
        // flip and circshift of a wave with no frames return it empty and keep its one channel.
        const Signal& out = result(function, args);
        EXPECT_TRUE(out.data.empty()) << function;
        EXPECT_EQ(out.length, 0u) << function;
        EXPECT_EQ(out.channels, 1u) << function;
    }
    // With 0 frames, even position 0 is past the end, so cut refuses it.
    EXPECT_EQ(refusal("cut", {empty, n(0), n(0)}),
              (Refusal{"argument 2 (from) of cut is greater than the waveform length", 2}));
}

TEST_F(Frames, ReserveOnlyWavesStayReserveOnly)
{
    const Value placeholder = reserved(10, {1});
    // Frames 7 down to 2 are 6 frames, counted without making samples.
    const Signal& part = result("cut", {placeholder, n(7), n(2)});
    EXPECT_TRUE(part.reserveOnly);
    EXPECT_EQ(part.length, 6u);
    EXPECT_TRUE(result("flip", {placeholder}).reserveOnly);
    // Rotation keeps all 10 frames.
    const Signal& shifted = result("circshift", {placeholder, n(3)});
    EXPECT_TRUE(shifted.reserveOnly);
    EXPECT_EQ(shifted.length, 10u);
}
