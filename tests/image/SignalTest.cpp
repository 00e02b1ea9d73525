/*
 * Exercises velora::Signal, which keeps interleaved samples with one marker byte each, a
 * marker-bits byte per channel, a channel count and a frame length. The tests show how each
 * constructor sets channels and length, and how append ORs each sample's marker into its channel's
 * bits and recounts frames. They check that resizeToLength fills only reserve-only signals. They
 * also check that an all-zero marker list holds no memory while appendMarkers, markerAt and
 * markerRange still read a zero for every sample.
 */
#include "image/Signal.hpp"

#include <gtest/gtest.h>

#include <vector>

using velora::ReserveOnly;
using velora::Signal;
using Bytes = std::vector<uint8_t>;

namespace {

// Every sample's marker byte, whether the signal lists them or not.
Bytes markerBytes(const Signal& s)
{
    // appendMarkers over the whole data range writes a zero wherever marker holds no byte, so the
    // result always has one byte per sample.
    Bytes bytes;
    s.appendMarkers(bytes, 0, s.data.size());
    return bytes;
}

}  // namespace

TEST(Signal, DefaultIsEmpty)
{
    // A default Signal has zero channels, unlike the length constructor, which sets one.
    const Signal s;
    EXPECT_TRUE(s.data.empty());
    EXPECT_TRUE(s.marker.empty());
    EXPECT_TRUE(s.markerBits.empty());
    EXPECT_EQ(s.channels, 0);
    EXPECT_FALSE(s.reserveOnly);
    EXPECT_EQ(s.length, 0u);
}

TEST(Signal, LengthZeroHasOneChannelAndNoSamples)
{
    // Even with length 0 the length constructor gives one channel and a single zero marker-bits
    // byte.
    const Signal s(std::size_t{0});
    EXPECT_TRUE(s.data.empty());
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.markerBits, Bytes{0});
    EXPECT_EQ(s.length, 0u);
}

TEST(Signal, LengthKeepsGivenValueUntilFirstAppendThenCountsFrames)
{
    // The given length lasts only until the first append, which returns and stores the frame
    // count: one sample on one channel is 1 frame, and five appends give 5.
    Signal s(std::size_t{5});
    EXPECT_EQ(s.length, 5u);
    EXPECT_EQ(s.append(0.1, 0), 1u);
    EXPECT_EQ(s.length, 1u);
    for (int i = 0; i < 4; ++i) {
        s.append(0.1, 0);
    }
    EXPECT_EQ(s.length, 5u);
    EXPECT_EQ(s.markerBits, Bytes{0});
}

TEST(Signal, AppendOrsMarkersIntoTheSamplesChannel)
{
    // Two marker-bits bytes give two channels, and samples alternate between them: 0.1 and 0.3
    // fall on channel 0, while 0.2 and 0.4 fall on channel 1.
    Signal s(std::size_t{2}, Bytes{0, 0});
    EXPECT_EQ(s.channels, 2);
    s.append(0.1, 1);
    s.append(0.2, 2);
    s.append(0.3, 0);
    // Four samples over two channels make 2 frames. Channel 0 ORed markers 1 and 0 into 1, and
    // channel 1 ORed 2 and 0 into 2.
    EXPECT_EQ(s.append(0.4, 0), 2u);
    EXPECT_EQ(s.markerBits, (Bytes{1, 2}));
    EXPECT_EQ(s.data, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(s.marker, (Bytes{1, 2, 0, 0}));
}

TEST(Signal, FromSamplesCountsOnlyCompleteFrames)
{
    // Five samples over two channels make two whole frames, and the fifth sample still stays in
    // data with a zero marker.
    const Signal s(std::vector<double>{1, 2, 3, 4, 5}, 2u);
    EXPECT_EQ(s.length, 2u);
    EXPECT_EQ(s.data.size(), 5u);
    EXPECT_EQ(markerBytes(s), Bytes(5, 0));
    EXPECT_EQ(s.markerBits, (Bytes{0, 0}));
    EXPECT_EQ(s.channels, 2);
}

TEST(Signal, FromSamplesAndMarkersKeepsMarkerBitsAsGiven)
{
    // markerBits is kept as passed even though the first sample's marker is 1, and length is the
    // sample count over the single channel.
    const Signal s(std::vector<double>{0.5, 0.5}, Bytes{1, 0}, Bytes{0});
    EXPECT_EQ(s.markerBits, Bytes{0});
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.length, 2u);
}

TEST(Signal, ChannelCountComesFromMarkerBitsTruncatedTo16Bits)
{
    // 65537 marker-bits bytes give channels 65537 mod 65536 = 1, because the count is cut to 16
    // bits.
    const Signal s(std::size_t{1}, Bytes(65537, 0), ReserveOnly{});
    EXPECT_EQ(s.channels, 1);
}

TEST(Signal, ResizeToLengthFillsReserveOnlySignalsOnly)
{
    // resizeToLength grows a reserve-only signal to length times channels, here 3 × 2 = 6 zero
    // samples with zero markers. It keeps the flag and the length, and a second call changes
    // nothing.
    Signal reserved(std::size_t{3}, Bytes{0, 0}, ReserveOnly{});
    EXPECT_TRUE(reserved.data.empty());
    reserved.resizeToLength();
    EXPECT_EQ(reserved.data, std::vector<double>(6, 0.0));
    EXPECT_EQ(markerBytes(reserved), Bytes(6, 0));
    EXPECT_TRUE(reserved.reserveOnly);
    EXPECT_EQ(reserved.length, 3u);
    reserved.resizeToLength();
    EXPECT_EQ(reserved.data.size(), 6u);

    // Eight samples already exceed 3 × 2, so resizeToLength shrinks neither data nor marker.
    Signal longer(std::vector<double>(8, 0.25), Bytes(8, 1), Bytes{0, 0}, 2, true, 3);
    longer.resizeToLength();
    EXPECT_EQ(longer.data, std::vector<double>(8, 0.25));
    EXPECT_EQ(longer.marker, Bytes(8, 1));

    // Without the reserve-only flag, resizeToLength leaves a short signal as it is.
    Signal ordinary(std::vector<double>{0.5}, Bytes{0}, Bytes{0, 0}, 2, false, 3);
    ordinary.resizeToLength();
    EXPECT_EQ(ordinary.data.size(), 1u);
    EXPECT_EQ(markerBytes(ordinary), Bytes{0});
}

TEST(Signal, CopyIsIndependentAndMoveTakesSamplesOver)
{
    Signal source(std::vector<double>{0.1, 0.2}, 1u);
    // A copy holds its own data, so writing to it leaves the source at 0.1.
    Signal copy = source;
    copy.data[0] = 0.9;
    EXPECT_EQ(source.data[0], 0.1);

    // A move hands over the very sample buffer, which the unchanged data pointer shows.
    const double* samples = source.data.data();
    Signal moved = std::move(source);
    EXPECT_EQ(moved.data.data(), samples);
    EXPECT_EQ(moved.length, 2u);
    EXPECT_EQ(moved.channels, 1);
}

// A wave whose marker bytes are all 0 holds none; the first byte that is not
// 0 gives every sample its byte, and reading never needs to know which.
TEST(Signal, MarkerBytesThatAreAllZeroTakeNoMemory)
{
    // Appends with marker 0 leave marker empty. The first nonzero marker, 2 on the third sample,
    // fills in zeros for the earlier samples, and the single channel's bits become 2.
    Signal built(std::size_t{4});
    built.append(0.1, 0);
    built.append(0.2, 0);
    EXPECT_FALSE(built.hasMarkers());
    built.append(0.3, 2);
    built.append(0.4, 0);
    EXPECT_EQ(built.marker, (Bytes{0, 0, 2, 0}));
    EXPECT_EQ(built.markerBits, Bytes{2});

    // Built from samples alone or with all-zero marker bytes, each of these holds no marker
    // capacity at all, yet reads 0 for any sample.
    const Signal unmarked[] = {
        Signal(std::vector<double>(4, 0.5), 2u),
        Signal(std::vector<double>(4, 0.5), Bytes(4, 0), Bytes{0, 0}),
        Signal(std::vector<double>(4, 0.5), Bytes(4, 0), Bytes{0, 0}, 2, false, 2),
    };
    for (const Signal& s : unmarked) {
        EXPECT_FALSE(s.hasMarkers());
        EXPECT_EQ(s.marker.capacity(), 0u);
        EXPECT_EQ(markerBytes(s), Bytes(4, 0));
        EXPECT_EQ(s.markerAt(3), 0);
    }

    Signal s(std::vector<double>(4, 0.5), 1u);
    // A zero setMarker and a resize leave markers unallocated. A nonzero marker at sample 5 brings
    // in all six bytes, and later resizes keep marker the same size as data.
    s.setMarker(1, 0);
    EXPECT_FALSE(s.hasMarkers());
    s.resizeSamples(6);
    EXPECT_FALSE(s.hasMarkers());
    s.setMarker(5, 3);
    EXPECT_EQ(s.marker, (Bytes{0, 0, 0, 0, 0, 3}));
    s.resizeSamples(7);
    EXPECT_EQ(s.markerAt(6), 0);
    EXPECT_EQ(s.marker.size(), 7u);

    // resizeToLength fills only zero markers, so a reserve-only signal stays unmarked even with
    // nonzero markerBits.
    Signal reserved(std::size_t{3}, Bytes{1}, ReserveOnly{});
    reserved.resizeToLength();
    EXPECT_FALSE(reserved.hasMarkers());
}

TEST(Signal, MarkerRangesReadZeroPastTheListedBytes)
{
    const Signal marked(std::vector<double>(4, 0.5), Bytes{1, 0, 2, 3}, Bytes{3});
    const Signal unmarked(std::vector<double>(4, 0.5), 1u);
    struct Case {
        const Signal* signal;
        std::size_t begin, end;
        Bytes appended, range;
    } cases[] = {
        {&marked, 1, 3, {0, 2}, {0, 2}},
        {&marked, 2, 2, {}, {}},
        {&unmarked, 1, 4, {0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        // Each call appends after the existing byte 9. For the unmarked signal markerRange is
        // empty, while appendMarkers still writes one zero per sample.
        Bytes out{9};
        c.signal->appendMarkers(out, c.begin, c.end);
        Bytes expected{9};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(out, expected) << c.begin << ".." << c.end;
        EXPECT_EQ(c.signal->markerRange(c.begin, c.end), c.range) << c.begin << ".." << c.end;
    }
    // A list shorter than the samples (a wave table read back by hand) is
    // never read past.
    const Signal shortList(std::vector<double>(4, 0.5), Bytes{0, 1}, Bytes{1}, 1, false, 4);
    // Samples 2 and 3 lie past the two listed bytes and read as zero.
    EXPECT_EQ(markerBytes(shortList), (Bytes{0, 1, 0, 0}));
    EXPECT_EQ(shortList.markerAt(3), 0);
}
