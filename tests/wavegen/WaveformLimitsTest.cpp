// Where a formula would divide 0 by 0 or leave its range, the wave takes the
// formula's limit instead of a not-a-number sample.

#include "GeneratorFixture.hpp"

#include <gmock/gmock.h>

#include <cmath>

using namespace velora;
using velora::wavegentest::GeneratorTest;
using ::testing::Each;
using ::testing::ElementsAre;

namespace {

// Pi at double precision, used for phases at exact quarter and half periods.
constexpr double kPi = 3.141592653589793;

class WaveLimits : public GeneratorTest {};

// Integer argument.
Value n(int32_t v)
{
    return Value(v);
}

// Real argument.
Value r(double v)
{
    return Value(v);
}

}  // namespace

// A one-sample window gives its edge value: hann 0, hamming 0.08 scaled by the amplitude 0.5, and
// blackman 0 to within 1e-15.
TEST_F(WaveLimits, AWindowOfOneSampleIsItsEdge)
{
    EXPECT_THAT(samples("hann", {n(1)}), ElementsAre(0.0));
    EXPECT_THAT(samples("hamming", {n(1), r(0.5)}), ElementsAre(0.5 * 0.08000000000000007));
    const std::vector<double> blackman = samples("blackman", {n(1), r(0.16)});
    ASSERT_EQ(blackman.size(), 1u);
    EXPECT_NEAR(blackman.front(), 0.0, 1e-15);
}

// With zero periods every sample equals the wave at its starting phase. For instance, sawtooth at
// phase π gives -1 (as sample 4 of 8 does in the samples table), scaled by the amplitude 0.5 to
// -0.5.
TEST_F(WaveLimits, NoPeriodsHoldTheWaveAtItsStartingPhase)
{
    EXPECT_THAT(samples("sawtooth", {n(8), n(0), n(0)}), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(samples("triangle", {n(4), r(kPi / 2), n(0)}), Each(1.0));
    EXPECT_THAT(samples("sawtooth", {n(4), r(0.5), r(kPi), r(0.0)}), Each(-0.5));
    EXPECT_THAT(samples("triangle", {n(4), r(-kPi / 2), n(0)}), Each(-1.0));
    // As sine does by its own formula.
    EXPECT_THAT(samples("sine", {n(4), r(kPi / 2), n(0)}), Each(1.0));
}

// Each negative phase differs from its positive partner by whole periods (2π, or 6π for -5π
// against π), so the samples must agree to 1e-12 and stay within ±1.
TEST_F(WaveLimits, ANegativePhaseIsTakenWithinOnePeriod)
{
    const struct {
        const char* function;
        double negative;
        double positive;
    } cases[] = {
        {"triangle", -3 * kPi / 2, kPi / 2},
        {"triangle", -kPi / 2, 3 * kPi / 2},
        {"sawtooth", -kPi, kPi},
        {"sawtooth", -5 * kPi, kPi},
    };
    for (const auto& c : cases) {
        const std::vector<double> negative = samples(c.function, {n(8), r(c.negative), n(1)});
        const std::vector<double> positive = samples(c.function, {n(8), r(c.positive), n(1)});
        ASSERT_EQ(negative.size(), positive.size());
        for (std::size_t i = 0; i < negative.size(); ++i) {
            EXPECT_NEAR(negative[i], positive[i], 1e-12) << c.function << " " << c.negative << " sample " << i;
            EXPECT_LE(std::fabs(negative[i]), 1.0);
        }
    }
    // -3π/2 lies a period below π/2, where triangle starts at its peak of 1.
    EXPECT_NEAR(samples("triangle", {n(8), r(-3 * kPi / 2), n(1)}).front(), 1.0, 1e-12);
}

// With sigma 1e-200 only the sample at the position is on the pulse. gauss peaks there at 1, and
// drag is 0 everywhere, as it is at its centre in the samples table.
TEST_F(WaveLimits, PulsesNarrowerThanADoubleCanHoldPeakAtTheirPosition)
{
    EXPECT_THAT(samples("gauss", {n(3), n(1), r(1e-200)}), ElementsAre(0.0, 1.0, 0.0));
    EXPECT_THAT(samples("drag", {n(3), n(1), r(1e-200)}), ElementsAre(0.0, 0.0, 0.0));
    // An amplitude whose scaled value overflows keeps the centre at 0.
    EXPECT_EQ(samples("drag", {n(3), r(1.7e308), n(1), n(1)})[1], 0.0);
    // Beta 4.9e-324, the smallest positive double, keeps all 1000 samples at exactly 1.
    for (const double sample : samples("sinc", {n(1000), n(0), r(4.9e-324)})) {
        EXPECT_EQ(sample, 1.0);
    }
}

TEST_F(WaveLimits, RrcTakesItsLimitWhereRoundingMissesTheSingularPoint)
{
    // t = 0.9881422924901186 is one step above 1/(4 × 0.253), yet (4βt)² is 1.
    const std::vector<double> edge = samples("rrc", {n(2), r(1.0), n(0), r(0.253), r(0.9881422924901186)});
    // EXPECT_DOUBLE_EQ allows 4 units in the last place, so the value must be the formula's limit
    // to double rounding.
    EXPECT_DOUBLE_EQ(edge[1], -0.054058457838778495);
    // Width 0 puts every sample at the centre.
    EXPECT_THAT(samples("rrc", {n(3), r(1.0), n(1), r(0.5), r(0.0)}), Each(1.0 - 0.5 + 2.0 / kPi));
}
