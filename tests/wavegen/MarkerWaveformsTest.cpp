/*
 * Checks the waves that hold only markers. marker, and its deprecated alias mask, put a marker
 * value on silent samples. placeholder reserves a length without samples and records marker bits
 * from its arguments. lfsrGaloisMarker marks samples from a shift register's state. Each test
 * reads the returned wave's Signal together with the warnings the fixture collects.
 */
#include "GeneratorFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using velora::wavegentest::GeneratorTest;
using Bytes = std::vector<uint8_t>;
using ::testing::Each;

namespace {

class MarkerWaves : public GeneratorTest {};

Value n(int32_t v)
{
    return Value(v);
}

}  // namespace

TEST_F(MarkerWaves, CarryTheirMarkerOnSilentSamples)
{
    // marker(8, 1) gives eight 0.0 samples that each carry marker byte 1, and markerBits holds the
    // one value used.
    const Signal& one = call("marker", {n(8), n(1)})->signal;
    EXPECT_EQ(one.data, std::vector<double>(8, 0.0));
    EXPECT_EQ(one.marker, Bytes(8, 1));
    EXPECT_EQ(one.markerBits, Bytes{1});
    EXPECT_EQ(one.length, 8u);
    EXPECT_FALSE(one.reserveOnly);
    // An empty marker wave still declares its bits.
    EXPECT_EQ(call("marker", {n(0), n(2)})->signal.markerBits, Bytes{2});
}

TEST_F(MarkerWaves, KeepOnlyTheTwoMarkerLines)
{
    // In these cases the capped value is the input's two low bits: 7 gives 3, 4 gives 0, 6 gives
    // 2. Each capping adds one warning.
    const Signal& seven = call("marker", {n(8), n(7)})->signal;
    EXPECT_EQ(seven.marker, Bytes(8, 3));
    const Signal& four = call("marker", {n(8), n(4)})->signal;
    // 4 capped to 0 leaves no marker at all, so markerBits is {0}.
    EXPECT_FALSE(four.hasMarkers());
    EXPECT_EQ(four.markerBits, Bytes{0});
    EXPECT_THAT(warnings,
                ::testing::ElementsAre("marker value 7 is larger than the maximum possible value 3, will be capped to 3",
                                       "marker value 4 is larger than the maximum possible value 3, will be capped to 0"));
}

TEST_F(MarkerWaves, MaskWarnsFirstAndNamesItselfInMessages)
{
    // The deprecation warning comes before the capping warning, and the capping text names mask
    // instead of marker.
    const Signal& masked = call("mask", {n(16), n(6)})->signal;
    EXPECT_EQ(masked.marker, Bytes(16, 2));
    EXPECT_THAT(warnings, ::testing::ElementsAre(
                              "function 'mask' is deprecated, please use 'marker'",
                              "mask value 6 is larger than the maximum possible value 3, will be capped to 2"));
}

TEST_F(MarkerWaves, PlaceholdersReserveMemoryWithoutSamples)
{
    // The wave keeps the signal alive while the reference below is used and resized.
    const auto wave = call("placeholder", {n(1024)});
    Signal& signal = wave->signal;
    EXPECT_TRUE(signal.reserveOnly);
    EXPECT_TRUE(signal.data.empty());
    EXPECT_EQ(signal.length, 1024u);
    EXPECT_EQ(signal.channels, 1);
    EXPECT_EQ(signal.markerBits, Bytes{0});
    // resizeToLength turns the reserved length into 1024 actual zero samples.
    signal.resizeToLength();
    EXPECT_EQ(signal.data, std::vector<double>(1024, 0.0));

    struct Case {
        std::vector<Value> arguments;
        uint8_t bits;
    };
    // The markerBits each argument list must yield, including one whose second argument is a
    // double.
    for (const Case& c : std::vector<Case>{{{n(64), n(1), n(1)}, 3},
                                           {{n(64), n(0), n(5)}, 2},
                                           {{n(64), n(-1)}, 1},
                                           {{n(64), Value(0.5), n(0)}, 0}}) {
        EXPECT_EQ(call("placeholder", c.arguments)->signal.markerBits, Bytes{c.bits});
    }
}

// Each listed state follows from the one before by a right shift that XORs in the mask 12 when the
// bit shifted out was 1; for example 3 gives 1 ^ 12 = 13. A sample gets the marker when the state
// ANDed with the last argument, here 1, is nonzero.
TEST_F(MarkerWaves, LfsrMarksTheSamplesWhoseRegisterBitIsSet)
{
    // A 4-bit register with mask 12: states 1, 12, 6, 3, 13, 10, 5, 14.
    const Signal& first = call("lfsrGaloisMarker", {n(8), n(1), n(12), n(1)})->signal;
    EXPECT_EQ(first.marker, (Bytes{1, 0, 0, 1, 1, 0, 1, 0}));
    EXPECT_THAT(first.data, Each(0.0));
    EXPECT_EQ(first.markerBits, Bytes{1});
    const Signal& second = call("lfsrGaloisMarker", {n(8), n(2), n(12), n(1)})->signal;
    EXPECT_EQ(second.marker, (Bytes{2, 0, 0, 2, 2, 0, 2, 0}));
    EXPECT_EQ(second.markerBits, Bytes{2});
    // The register is periodic: 15 states for a maximal 4-bit polynomial.
    const Signal& longer = call("lfsrGaloisMarker", {n(30), n(1), n(12), n(1)})->signal;
    // The markers of samples 15 to 29 repeat those of samples 0 to 14.
    EXPECT_TRUE(std::equal(longer.marker.begin(), longer.marker.begin() + 15, longer.marker.begin() + 15));
    // No set bit ever: the marker bits stay 0.
    EXPECT_EQ(call("lfsrGaloisMarker", {n(1), n(1), n(12), n(2)})->signal.markerBits, Bytes{0});
}
