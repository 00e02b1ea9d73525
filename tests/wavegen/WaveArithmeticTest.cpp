// add, multiply and scale: sample by sample, with their marker rules and the
// amplitude warning.

#include "WaveOperandsFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::wavegentest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Arithmetic tests use the shared operand fixture unchanged.
class Arithmetic : public WaveOperandsTest {};

// Expected text of the warning that the named function raises when a sample goes beyond 1.0.
std::string amplitudeWarning(const std::string& function)
{
    return function + " has a higher amplitude than 1.0, waveform amplitude will be limited to 1.0";
}

}  // namespace

TEST_F(Arithmetic, AddSumsSamplesAndStoresSumsBeyondOne)
{
    // One channel with marker 1 on the first frame only.
    const Value w = wave({0.25, 0.6}, 1, {1, 0});
    const Signal& doubled = result("add", {w, w});
    // 0.6 + 0.6 is stored as 1.2: the result is not clipped, but it warns.
    EXPECT_EQ(doubled.data, (Samples{0.5, 1.2}));
    // Markers are combined with a bitwise OR, so 1 | 1 = 1 and 0 | 0 = 0.
    EXPECT_EQ(doubled.marker, (Bytes{1, 0}));
    EXPECT_THAT(warnings, ElementsAre(amplitudeWarning("add")));
}

TEST_F(Arithmetic, AddChecksEveryPartialSum)
{
    // 0.8 after the third wave, but 1.3 after the second.
    result("add", {wave({0.6}), wave({0.7}), wave({-0.5})});
    EXPECT_THAT(warnings, ElementsAre(amplitudeWarning("add")));
}

TEST_F(Arithmetic, AddKeepsTheFramesThatAShorterWaveLacks)
{
    const Signal& sum = result("add", {wave({0.1, 0.2, 0.3, 0.4}, 1, {0, 0, 1, 2}), wave({0.1, 0.1}, 1, {2, 0})});
    // Frames 3 and 4 come from the longer wave alone. 0.2 + 0.1 is the double 0.30000000000000004.
    EXPECT_THAT(sum.data, ElementsAre(0.2, 0.30000000000000004, 0.3, 0.4));
    // OR per frame: 0 | 2 = 2 and 0 | 0 = 0, then 1 and 2 are kept from the longer wave.
    EXPECT_EQ(sum.marker, (Bytes{2, 0, 1, 2}));
    // The marker lines used are 1 | 2 = 3.
    EXPECT_EQ(sum.markerBits, Bytes{3});
    EXPECT_EQ(sum.length, 4u);
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(Arithmetic, MultiplyZerosTheFramesThatAnyWaveLacks)
{
    const Signal& product = result("multiply", {wave({0.5, 0.5, 0.5}, 1, {1, 1, 1}), wave({0.5, -1.0}, 1, {1, 1})});
    // The second wave has no third frame, so 0.5 × nothing becomes 0.0. The length follows the
    // longest wave.
    EXPECT_EQ(product.data, (Samples{0.25, -0.5, 0.0}));
    EXPECT_EQ(product.marker, (Bytes{1, 1, 0}));
    EXPECT_EQ(product.length, 3u);
}

TEST_F(Arithmetic, MultiplyKeepsAMarkerLineWhereEveryWaveSetsIt)
{
    struct Case {
        uint8_t a, b, expected;
    };
    // Markers are combined with a bitwise AND: 3 & 1 = 1, 2 & 1 = 0 and 0 & 3 = 0.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 3}, Case{3, 1, 1}, Case{2, 1, 0}, Case{0, 3, 0}}) {
        const Signal& product = result("multiply", {wave({0.5}, 1, {c.a}), wave({0.5}, 1, {c.b})});
        EXPECT_EQ(markerBytes(product), Bytes{c.expected}) << int(c.a) << " and " << int(c.b);
    }
    // The product 0.5 is within 1, yet it still warns.
    result("multiply", {wave({2.0}), wave({0.25})});
    EXPECT_THAT(warnings, ElementsAre(amplitudeWarning("multiply")));
}

TEST_F(Arithmetic, ReserveOnlyWavesGiveAReserveOnlyResultOrSilence)
{
    // The length is the longest, 12, and the marker lines are 1 | 2 = 3.
    const Signal& reservedSum = result("add", {reserved(8, {1}), reserved(12, {2})});
    EXPECT_TRUE(reservedSum.reserveOnly);
    EXPECT_EQ(reservedSum.length, 12u);
    EXPECT_EQ(reservedSum.markerBits, Bytes{3});
    // Next to samples a reserve-only wave counts as zeros.
    EXPECT_EQ(result("add", {wave({0.5, 0.5}), reserved(2)}).data, (Samples{0.5, 0.5}));
    // reserved(1) counts as 0 on its one frame, and its missing second frame is also 0, so both
    // products are 0.
    EXPECT_EQ(result("multiply", {wave({0.5, 0.5}), reserved(1)}).data, (Samples{0.0, 0.0}));
}

TEST_F(Arithmetic, ScaleMultipliesEverySampleAndKeepsTheMarkers)
{
    // Two channels with four samples make two frames. The marker lines per channel are 1 | 0 on
    // the first and 0 | 2 on the second, giving markerBits {1, 2}.
    const Signal& scaled = result("scale", {wave({0.25, -0.5, 0.1, 0.2}, 2, {1, 0, 0, 2}), Value(3.0)});
    // 3 × -0.5 = -1.5 goes beyond 1 in size, hence the one warning.
    EXPECT_THAT(scaled.data, ElementsAre(0.75, -1.5, 0.30000000000000004, 0.6000000000000001));
    EXPECT_EQ(scaled.marker, (Bytes{1, 0, 0, 2}));
    EXPECT_EQ(scaled.markerBits, (Bytes{1, 2}));
    EXPECT_EQ(scaled.channels, 2u);
    EXPECT_THAT(warnings, ElementsAre(amplitudeWarning("scale")));
    // A reserve-only wave stays one and warns of nothing.
    warnings.clear();
    const Signal& reservedScaled = result("scale", {reserved(16, {2}), n(2)});
    EXPECT_TRUE(reservedScaled.reserveOnly);
    EXPECT_EQ(reservedScaled.length, 16u);
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(Arithmetic, EqualCallsShareTheirResult)
{
    const Value w = wave({0.5});
    // Equal arguments return the same result pointer. A real -1.0 and the integer -1 count as
    // different arguments.
    EXPECT_EQ(call("scale", {w, Value(-1.0)}), call("scale", {w, Value(-1.0)}));
    EXPECT_NE(call("scale", {w, Value(-1.0)}), call("scale", {w, n(-1)}));
}
