/*
 * Tests the packers that turn a sample into a 16-bit word, either all sample or with one or two
 * marker bits in the low bits, and the unpackers that reverse them. Also tests Signal::toRawWave,
 * which picks the packing and RawWave type from the sample format and the marker bits the signal
 * declares. Reserve-only and empty signals must give zero-filled and zero-size waves.
 */
#include "image/RawWave.hpp"
#include "image/SamplePacking.hpp"
#include "image/Signal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace velora;
using Bytes = std::vector<uint8_t>;

namespace {

struct PackCase {
    double x;
    uint16_t sixteen;
    uint16_t fifteenMarker1;
    uint16_t fourteenMarker3;
};

// Reinterprets the wave's bytes as 16-bit words in host order for comparison.
std::vector<uint16_t> wordsOf(const RawWave& wave)
{
    std::vector<uint16_t> words(wave.size() / 2);
    std::memcpy(words.data(), wave.data(), wave.size());
    return words;
}

}  // namespace

TEST(SamplePacking, ClampsScalesSymmetricallyAndRoundsHalvesAway)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row gives the word for the 16-bit, 15+1 and 14+2 layouts. For example, 0.5 scales to
    // 16383.5, 8191.5 and 4095.5, which round away to 16384, 8192 and 4096. These are then shifted
    // left by 0, 1 and 2 with the marker ORed in: 0x4000, 0x4001, 0x4003. Values beyond -1 clamp
    // to -32767 = 0x8001.
    const PackCase cases[] = {
        {1.0, 0x7FFF, 0x7FFF, 0x7FFF},   {-1.0, 0x8001, 0x8003, 0x8007}, {0.0, 0x0000, 0x0001, 0x0003},
        {2.5, 0x7FFF, 0x7FFF, 0x7FFF},   {0.5, 0x4000, 0x4001, 0x4003},  {-0.5, 0xC000, 0xC001, 0xC003},
        {-7.0, 0x8001, 0x8003, 0x8007},  {inf, 0x7FFF, 0x7FFF, 0x7FFF},  {-inf, 0x8001, 0x8003, 0x8007},
        // NaN saturates to -1.0 rather than reaching an undefined conversion.
        {nan, 0x8001, 0x8003, 0x8007},
        // Just below a half stays below it.
        {std::nextafter(0.5, 0.0), 0x3FFF, 0x3FFF, 0x3FFF},
        {1.5 / 32767.0, 0x0002, 0x0003, 0x0003},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(packSample16(c.x), c.sixteen) << c.x;
        EXPECT_EQ(packSample15Marker1(c.x, 1), c.fifteenMarker1) << c.x;
        EXPECT_EQ(packSample14Marker2(c.x, 3), c.fourteenMarker3) << c.x;
    }
    // Only the marker bits the layout has are taken.
    EXPECT_EQ(packSample15Marker1(0.0, 0xFE), 0x0000);
    // 0xFD keeps only its low two bits, 01, so the word is 0x0001.
    EXPECT_EQ(packSample14Marker2(0.0, 0xFD), 0x0001);
}

TEST(SamplePacking, Unpacking)
{
    // Masked unpacking clears the two marker bits and divides by 32767, so 0x8003 gives -32768 /
    // 32767. Shifted unpacking drops two low marker bits from a wider value: 0x1FFFD >> 2 =
    // 0x7FFF, which is 1.0 with marker 1.
    EXPECT_DOUBLE_EQ(unpackSampleMasked(0x7FFC), 32764.0 / 32767.0);
    EXPECT_DOUBLE_EQ(unpackSampleMasked(0x8003), -32768.0 / 32767.0);
    EXPECT_EQ(unpackMarkerBits(0x7FFF), 3);
    EXPECT_EQ(unpackSampleShifted(0x1FFFD), 1.0);
    EXPECT_EQ(unpackMarkerBits(0x1FFFD), 1);
    EXPECT_DOUBLE_EQ(unpackSampleShifted(0x20000), -32768.0 / 32767.0);
    for (const double x : {0.3, -0.77, 1.0, -1.0}) {
        const double expected = std::round(x * 8191.0) * 4 / 32767.0;
        EXPECT_DOUBLE_EQ(unpackSampleMasked(packSample14Marker2(x, 2)), expected) << x;
    }
}

TEST(RawWave, BrenloWordsCarryTwoMarkerBits)
{
    const Signal signal(std::vector<double>{1.0, -1.0, 0.5}, Bytes{3, 0, 1}, Bytes{3});
    const auto raw = signal.toRawWave(SampleFormat::eBRENLO);
    EXPECT_NE(dynamic_cast<RawWaveBrenlo*>(raw.get()), nullptr);
    EXPECT_EQ(raw->size(), 6u);
    // BRENLO uses the 14+2 layout, so -1.0 with marker 0 is -8191 << 2 = 0x8004.
    EXPECT_EQ(wordsOf(*raw), (std::vector<uint16_t>{0x7FFF, 0x8004, 0x4001}));
    // LUNDEA's format value packs the same way.
    EXPECT_EQ(wordsOf(*signal.toRawWave(SampleFormat::eBRENLO_LUNDEA)), wordsOf(*raw));
}

TEST(RawWave, Dastro16LayoutFollowsTheMarkerBitsInUse)
{
    const std::vector<double> samples{0.5, -1.0, 0.5, -1.0};
    const Bytes markers{1, 1, 3, 2};
    struct Case {
        Bytes markerBits;
        std::vector<uint16_t> words;
    };
    // One marker bit in either entry selects 15+1, where marker 2 keeps only bit 0 and gives
    // 0x8002. Bit 1 in either entry selects 14+2.
    const Case cases[] = {
        // Marker bytes are ignored when no channel declares marker bits.
        {{0, 0}, {0x4000, 0x8001, 0x4000, 0x8001}},
        {{1, 0}, {0x4001, 0x8003, 0x4001, 0x8002}},
        {{0, 1}, {0x4001, 0x8003, 0x4001, 0x8002}},
        // Marker bit 1 alone needs the 14 + 2 layout.
        {{2, 0}, {0x4001, 0x8005, 0x4003, 0x8006}},
        {{1, 2}, {0x4001, 0x8005, 0x4003, 0x8006}},
        // Bits above the two marker lines do not count.
        {{4, 8}, {0x4000, 0x8001, 0x4000, 0x8001}},
    };
    for (const auto& c : cases) {
        const Signal signal(samples, markers, c.markerBits);
        const auto raw = signal.toRawWave(SampleFormat::eDASTRO16);
        EXPECT_NE(dynamic_cast<RawWaveDastro16*>(raw.get()), nullptr);
        EXPECT_EQ(wordsOf(*raw), c.words) << int(c.markerBits[0]) << "," << int(c.markerBits[1]);
    }
}

TEST(RawWave, ReserveOnlySignalsBecomeZeroPlaceholders)
{
    Signal reserved(std::size_t{1024}, Bytes{0, 0}, ReserveOnly{});
    const auto raw = reserved.toRawWave(SampleFormat::eDASTRO16);
    ASSERT_NE(dynamic_cast<RawWavePlaceHolder*>(raw.get()), nullptr);
    // 1024 samples in two channels of two bytes each make 4096 bytes, and data() must return the
    // same pointer on every call.
    EXPECT_EQ(raw->size(), 4096u);
    const uint8_t* first = raw->data();
    EXPECT_EQ(Bytes(first, first + 4096), Bytes(4096, 0));
    EXPECT_EQ(raw->data(), first);

    // Samples a reserve-only signal may hold are never read.
    reserved.resizeToLength();
    // Even with the samples set to 0.9, packing as BRENLO still gives 4096 zero bytes.
    reserved.data.assign(reserved.data.size(), 0.9);
    const auto again = reserved.toRawWave(SampleFormat::eBRENLO);
    EXPECT_EQ(again->size(), 4096u);
    EXPECT_EQ(Bytes(again->data(), again->data() + 16), Bytes(16, 0));
}

TEST(RawWave, EmptySignalPacksToNothing)
{
    // A default Signal and a zero-length reserve-only Signal both pack to zero bytes.
    EXPECT_EQ(Signal().toRawWave(SampleFormat::eDASTRO16)->size(), 0u);
    EXPECT_EQ(Signal(std::size_t{0}, Bytes{0}, ReserveOnly{}).toRawWave(SampleFormat::eBRENLO)->size(), 0u);
}
