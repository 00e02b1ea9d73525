#include "image/Signal.hpp"

#include <gtest/gtest.h>

#include <vector>

using velora::ReserveOnly;
using velora::Signal;
using Bytes = std::vector<uint8_t>;

TEST(Signal, DefaultIsEmpty)
{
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
    const Signal s(std::size_t{0});
    EXPECT_TRUE(s.data.empty());
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.markerBits, Bytes{0});
    EXPECT_EQ(s.length, 0u);
}

TEST(Signal, LengthKeepsGivenValueUntilFirstAppendThenCountsFrames)
{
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
    Signal s(std::size_t{2}, Bytes{0, 0});
    EXPECT_EQ(s.channels, 2);
    s.append(0.1, 1);
    s.append(0.2, 2);
    s.append(0.3, 0);
    EXPECT_EQ(s.append(0.4, 0), 2u);
    EXPECT_EQ(s.markerBits, (Bytes{1, 2}));
    EXPECT_EQ(s.data, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(s.marker, (Bytes{1, 2, 0, 0}));
}

TEST(Signal, FromSamplesCountsOnlyCompleteFrames)
{
    const Signal s(std::vector<double>{1, 2, 3, 4, 5}, 2u);
    EXPECT_EQ(s.length, 2u);
    EXPECT_EQ(s.data.size(), 5u);
    EXPECT_EQ(s.marker, Bytes(5, 0));
    EXPECT_EQ(s.markerBits, (Bytes{0, 0}));
    EXPECT_EQ(s.channels, 2);
}

TEST(Signal, FromSamplesAndMarkersKeepsMarkerBitsAsGiven)
{
    const Signal s(std::vector<double>{0.5, 0.5}, Bytes{1, 0}, Bytes{0});
    EXPECT_EQ(s.markerBits, Bytes{0});
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.length, 2u);
}

TEST(Signal, ChannelCountComesFromMarkerBitsTruncatedTo16Bits)
{
    const Signal s(std::size_t{1}, Bytes(65537, 0), ReserveOnly{});
    EXPECT_EQ(s.channels, 1);
}

TEST(Signal, ResizeToLengthFillsReserveOnlySignalsOnly)
{
    Signal reserved(std::size_t{3}, Bytes{0, 0}, ReserveOnly{});
    EXPECT_TRUE(reserved.data.empty());
    reserved.resizeToLength();
    EXPECT_EQ(reserved.data, std::vector<double>(6, 0.0));
    EXPECT_EQ(reserved.marker, Bytes(6, 0));
    EXPECT_TRUE(reserved.reserveOnly);
    EXPECT_EQ(reserved.length, 3u);
    reserved.resizeToLength();
    EXPECT_EQ(reserved.data.size(), 6u);

    Signal longer(std::vector<double>(8, 0.25), Bytes(8, 1), Bytes{0, 0}, 2, true, 3);
    longer.resizeToLength();
    EXPECT_EQ(longer.data, std::vector<double>(8, 0.25));
    EXPECT_EQ(longer.marker, Bytes(8, 1));

    Signal ordinary(std::vector<double>{0.5}, Bytes{0}, Bytes{0, 0}, 2, false, 3);
    ordinary.resizeToLength();
    EXPECT_EQ(ordinary.data.size(), 1u);
    EXPECT_EQ(ordinary.marker.size(), 1u);
}

TEST(Signal, CopyIsIndependentAndMoveTakesSamplesOver)
{
    Signal source(std::vector<double>{0.1, 0.2}, 1u);
    Signal copy = source;
    copy.data[0] = 0.9;
    EXPECT_EQ(source.data[0], 0.1);

    const double* samples = source.data.data();
    Signal moved = std::move(source);
    EXPECT_EQ(moved.data.data(), samples);
    EXPECT_EQ(moved.length, 2u);
    EXPECT_EQ(moved.channels, 1);
}
