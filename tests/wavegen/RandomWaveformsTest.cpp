// The random waves are reproducible: their first values follow from the seed
// of a compile (5489) by the published Mersenne Twisters, the canonical
// numbers and the polar method. The values below come from an independent
// implementation of both engines, and must match bit for bit.

#include "GeneratorFixture.hpp"

#include "wavegen/RandomSources.hpp"

#include <gmock/gmock.h>

using namespace velora;
using velora::wavegentest::GeneratorTest;
using ::testing::ElementsAre;

namespace {

class RandomWaves : public GeneratorTest {};

Value n(int32_t v)
{
    return Value(v);
}

}  // namespace

TEST_F(RandomWaves, RandRepeatsTheSameDeviatesOnEveryCall)
{
    const auto expected = ElementsAre(-0.14638178118972267, 0.13452965847232812,
                                      -1.8713843104106027, 0.4606501823830636);
    EXPECT_THAT(samples("rand", {n(4), n(0), n(1)}), expected);
    call("randomUniform", {n(5)});
    EXPECT_THAT(samples("rand", {n(4), n(0), n(1)}), expected);
}

TEST_F(RandomWaves, RandomGaussAndRandomUniformShareTheCompilesEngine)
{
    EXPECT_THAT(samples("randomGauss", {n(4), n(0), n(1)}),
                ElementsAre(0.7898459491169938, -0.687125849028184,
                            0.09486131333763019, 0.20112615486323374));
    EXPECT_THAT(samples("randomUniform", {n(3)}),
                ElementsAre(-0.9614578836083725, -0.1901957103676647,
                            -0.49736436414392493));
}

TEST_F(RandomWaves, StartAfreshFromTheSeedOfACompile)
{
    EXPECT_THAT(samples("randomUniform", {n(4)}),
                ElementsAre(0.573641909735604, -0.4990393186239426,
                            0.42134245795731107, 0.8933356019219407));
    Resources::randomEngine().seed(5489u);
    EXPECT_THAT(samples("randomUniform", {n(4), Value(0.5)}),
                ElementsAre(0.286820954867802, -0.2495196593119713,
                            0.21067122897865553, 0.44666780096097036));
}

TEST_F(RandomWaves, AmplitudeMeanAndDeviationScaleTheDeviates)
{
    const std::vector<double> plain = samples("randomGauss", {n(3), n(0), n(1)});
    Resources::randomEngine().seed(5489u);
    const std::vector<double> half = samples("randomGauss", {n(3), Value(0.5), n(0), n(1)});
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(half[i], plain[i] * 0.5);
    }
    Resources::randomEngine().seed(5489u);
    const std::vector<double> shifted = samples("randomGauss", {n(3), Value(0.25), Value(-2.0)});
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(shifted[i], plain[i] * -2.0 + 0.25);
    }
    EXPECT_THAT(samples("randomGauss", {n(5), Value(0.25), n(0)}), ::testing::Each(0.25));
}

TEST_F(RandomWaves, AnOddLengthDropsTheCachedDeviate)
{
    // Three deviates use two pairs; the fourth of the second pair is dropped,
    // so the next wave starts with a new pair: the fifth and sixth deviates
    // of one long wave are its first two.
    const std::vector<double> three = samples("randomGauss", {n(3), n(0), n(1)});
    const std::vector<double> next = samples("randomGauss", {n(2), n(0), n(1)});
    Resources::randomEngine().seed(5489u);
    const std::vector<double> six = samples("randomGauss", {n(6), n(0), n(1)});
    EXPECT_EQ(three, std::vector<double>(six.begin(), six.begin() + 3));
    EXPECT_EQ(next, std::vector<double>(six.begin() + 4, six.end()));
}

TEST_F(RandomWaves, StayWithinTheirRangeAndDrawNothingForNoSamples)
{
    for (const double sample : samples("randomUniform", {n(1000)})) {
        EXPECT_GE(sample, -1.0);
        EXPECT_LE(sample, 1.0);
    }
    for (const double sample : samples("randomUniform", {n(1000), Value(0.5)})) {
        EXPECT_GE(sample, -0.5);
        EXPECT_LE(sample, 0.5);
    }
    Resources::randomEngine().seed(5489u);
    EXPECT_TRUE(samples("randomUniform", {n(0)}).empty());
    EXPECT_TRUE(samples("randomGauss", {n(0), n(0), n(1)}).empty());
    EXPECT_DOUBLE_EQ(samples("randomUniform", {n(1)}).front(), 0.573641909735604);
}

TEST(PolarNormalSource, RescalesTinyPairsBeforeTakingTheLogarithm)
{
    // u1 = u2 = 2^-20, so s = 2^-39 is far below 1e-4: the pair is scaled to
    // (1, 1), s to 2, and ln s regains 20 × 2 ln 2.
    PolarNormalSource source;
    const auto tiny = [] { return 0.5 + 0x1p-21; };
    const double logS = std::log(2.0) + -20 * 1.3862943611198906;
    const double expected = std::sqrt((logS * -2.0) / 2.0);
    EXPECT_DOUBLE_EQ(source.next(tiny), expected);
    EXPECT_DOUBLE_EQ(source.next(tiny), expected);
}

TEST(PolarNormalSource, DrawsAgainUntilThePairLiesInsideTheUnitCircle)
{
    // (1, 1) is outside, (0, x) and (x, 0) are refused, (0.6, 0.8) is just outside
    // through rounding; (0.5, -0.5) is taken.
    const std::vector<double> draws{1.0, 1.0, 0.5, 0.9, 0.9, 0.5, 0.8, 0.9, 0.75, 0.25};
    std::size_t next = 0;
    PolarNormalSource source;
    const double z1 = source.next([&] { return draws.at(next++); });
    EXPECT_EQ(next, draws.size());
    const double factor = std::sqrt((std::log(0.5) * -2.0) / 0.5);
    EXPECT_DOUBLE_EQ(z1, factor * 0.5);
    EXPECT_DOUBLE_EQ(source.next([&] { return draws.at(next++); }), factor * -0.5);
}

TEST(CanonicalNumbers, ComeFromRawOutputsByFixedFormulas)
{
    std::mt19937_64 engine64;
    std::mt19937_64 copy64 = engine64;
    EXPECT_EQ(canonical(engine64), static_cast<double>(copy64()) * 0x1p-64);
    std::mt19937 engine32;
    std::mt19937 copy32 = engine32;
    const double low = copy32();
    const double high = copy32();
    EXPECT_EQ(canonical(engine32), (low + high * 4294967296.0) / 18446744073709551616.0);
    // Rounding can reach 1.0 exactly.
    EXPECT_EQ(static_cast<double>(~uint64_t{0}) * 0x1p-64, 1.0);
}
