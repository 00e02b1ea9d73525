// Samples of every waveform function that computes a wave from numbers, as
// their formulas give them.

#include "GeneratorFixture.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <utility>

using namespace velora;
using velora::wavegentest::GeneratorTest;

namespace {

// Pi at double precision, for phases in the table.
constexpr double kPi = 3.141592653589793;

// Only the listed positions are checked; the length must match both the number of stored samples
// and signal.length.
struct SampleCase {
    std::string function;
    std::vector<Value> arguments;
    std::size_t length;
    std::vector<std::pair<std::size_t, double>> samples;  // position, value
};

// Prints the call as function(arguments) through Value::toString, so a failing parameter shows
// which call it was.
std::ostream& operator<<(std::ostream& out, const SampleCase& c)
{
    out << c.function << '(';
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
        out << (i ? ", " : "") << c.arguments[i].toString();
    }
    return out << ')';
}

Value n(int32_t v)
{
    return Value(v);
}

Value r(double v)
{
    return Value(v);
}

const std::vector<SampleCase>& sampleCases()
{
    // exp(-2) and exp(-0.5) are gauss with sigma 1 at distances 2 and 1 from the position, from
    // exp(-d²/2σ²); position 1.5 then gives exp(-0.125) at distance 0.5.
    const double e2 = std::exp(-2.0);
    const double e05 = std::exp(-0.5);
    // chirp's length is the request rounded up to a multiple of 16 (8 and 2 give 16, 20 gives 32,
    // 0 stays 0), and the samples past the request are 0. sin(π) shows as 1.22e-16, not 0, because
    // π is rounded to a double.
    static const std::vector<SampleCase> cases{
        {"zeros", {n(3)}, 3, {{0, 0.0}, {2, 0.0}}},
        {"zeros", {n(0)}, 0, {}},
        {"ones", {n(2)}, 2, {{0, 1.0}, {1, 1.0}}},
        {"rect", {n(3), r(0.5)}, 3, {{0, 0.5}, {2, 0.5}}},
        {"ramp", {n(5), n(0), n(1)}, 5, {{0, 0.0}, {1, 0.25}, {2, 0.5}, {3, 0.75}, {4, 1.0}}},
        {"ramp", {n(1), r(-0.5), r(0.5)}, 1, {{0, 0.5}}},
        {"ramp", {n(3), r(0.5), r(-0.5)}, 3, {{0, 0.5}, {1, 0.0}, {2, -0.5}}},
        {"ramp", {n(0), n(0), n(1)}, 0, {}},
        {"sine", {n(4), n(0), n(1)}, 4, {{0, 0.0}, {1, 1.0}, {2, 1.2246467991473532e-16}, {3, -1.0}}},
        {"sine", {n(4), r(1.5), n(0), n(1)}, 4, {{1, 1.5}, {2, 1.8369701987210297e-16}, {3, -1.5}}},
        {"sine", {n(8), r(kPi / 2), n(2)}, 8, {{0, 1.0}, {2, -1.0}, {4, 1.0}}},
        {"cosine", {n(4), n(0), n(1)}, 4, {{0, 1.0}, {2, -1.0}}},
        {"cosine", {n(4), r(0.5), r(kPi), n(1)}, 4, {{0, -0.5}, {2, 0.5}}},
        {"sawtooth", {n(8), n(0), n(1)}, 8,
         {{0, 0.0}, {1, 0.25}, {2, 0.5}, {3, 0.75}, {4, -1.0}, {5, -0.75}, {6, -0.5}, {7, -0.25}}},
        {"triangle", {n(8), n(0), n(1)}, 8,
         {{0, 0.0}, {1, 0.5}, {2, 1.0}, {3, 0.5}, {4, 0.0}, {5, -0.5}, {6, -1.0}, {7, -0.5}}},
        {"triangle", {n(8), r(kPi / 2), n(1)}, 8,
         {{0, 1.0}, {1, 0.5}, {2, 0.0}, {3, -0.5}, {4, -1.0}, {5, -0.5}, {6, 0.0}, {7, 0.5}}},
        {"triangle", {n(8), r(0.5), n(0), n(2)}, 8, {{1, 0.5}, {2, 0.0}, {3, -0.5}, {5, 0.5}}},
        {"sinc", {n(5), n(2), n(1)}, 5,
         {{0, 0.23387232094715982}, {1, 0.756826728640657}, {2, 1.0}, {3, 0.756826728640657},
          {4, 0.23387232094715982}}},
        {"sinc", {n(5), r(0.5), n(2), n(1)}, 5, {{1, 0.3784133643203285}, {2, 0.5}}},
        {"chirp", {n(8), r(0.1), r(0.2)}, 16,
         {{0, 0.0}, {1, 0.6191}, {2, 0.9877}, {3, 0.7853}, {4, 0.0}, {5, -0.8315}, {6, -0.8910}, {7, 0.0393},
          {8, 0.0}, {15, 0.0}}},
        {"chirp", {n(20), n(0), n(0)}, 32, {{0, 0.0}, {19, 0.0}, {31, 0.0}}},
        {"chirp", {n(0), r(0.1), r(0.2)}, 0, {}},
        // With an initial phase, and with an amplitude as well.
        {"chirp", {n(2), n(0), n(0), r(kPi / 2)}, 16, {{0, 1.0}, {1, 1.0}, {2, 0.0}}},
        {"chirp", {n(2), r(0.5), n(0), n(0), r(kPi / 2)}, 16, {{0, 0.5}, {1, 0.5}}},
        {"vect", {r(0.5), n(-2), Value(true)}, 3, {{0, 0.5}, {1, -2.0}, {2, 1.0}}},
        {"vect", {}, 0, {}},
        {"gauss", {n(5), n(2), n(1)}, 5, {{0, e2}, {1, e05}, {2, 1.0}, {3, e05}, {4, e2}}},
        {"gauss", {n(5), r(0.5), n(2), n(1)}, 5, {{0, 0.5 * e2}, {2, 0.5}, {3, 0.5 * e05}}},
        {"gauss", {n(4), r(1.5), n(1)}, 4, {{1, std::exp(-0.125)}, {2, std::exp(-0.125)}}},
        {"drag", {n(11), n(5), n(2)}, 11, {{3, 1.0}, {5, 0.0}, {7, -1.0}}},
        {"drag", {n(11), r(0.5), n(5), n(2)}, 11, {{3, 0.5}, {7, -0.5}}},
        {"hann", {n(5)}, 5, {{0, 0.0}, {1, 0.5}, {2, 1.0}, {3, 0.5}, {4, 0.0}}},
        {"hann", {n(3), n(-1)}, 3, {{0, 0.0}, {1, -1.0}}},
        {"hann", {n(0)}, 0, {}},
        {"hamming", {n(5)}, 5, {{0, 0.08000000000000007}, {2, 1.0}, {4, 0.08000000000000007}}},
        {"hamming", {n(5), r(0.5)}, 5, {{2, 0.5}}},
        {"blackman", {n(5), r(0.16)}, 5, {{0, 0.0}, {1, 0.34}, {2, 1.0}, {3, 0.34}, {4, 0.0}}},
        {"blackman", {n(5), r(0.5), r(0.16)}, 5, {{2, 0.5}}},
        {"rrc", {n(5), n(2), r(0.5)}, 5,
         {{1, -0.10610329539459686}, {2, 1.0 - 0.5 + 2.0 / kPi}, {3, -0.10610329539459686}}},
        // Width 0.5 puts samples 1 and 3 at t = ±1/(4 beta).
        {"rrc", {n(5), n(1), n(2), r(0.5), r(0.5)}, 5,
         {{1, 0.5786324696325503}, {2, 1.0 - 0.5 + 2.0 / kPi}, {3, 0.5786324696325503}}},
        // Beta 0 is the plain sinc.
        {"rrc", {n(3), r(0.5), n(1), n(0)}, 3, {{0, 0.5 * std::sin(-kPi) / -kPi}, {1, 0.5}}},
    };
    return cases;
}

// Each SampleCase becomes its own instance with a fresh fixture.
class WaveformSamples : public GeneratorTest, public ::testing::WithParamInterface<SampleCase> {};

}  // namespace

// Besides the listed samples, every computed wave must be a single-channel signal that stores its
// samples, with marker bits {0} and no markers.
TEST_P(WaveformSamples, FollowTheFormula)
{
    const SampleCase& c = GetParam();
    const auto wave = call(c.function, c.arguments);
    const Signal& signal = wave->signal;
    ASSERT_EQ(signal.data.size(), c.length);
    EXPECT_EQ(signal.length, c.length);
    EXPECT_EQ(signal.channels, 1);
    EXPECT_FALSE(signal.reserveOnly);
    EXPECT_EQ(signal.markerBits, std::vector<uint8_t>{0});
    EXPECT_FALSE(signal.hasMarkers());
    // Four decimals where the values are quoted that way, else rounding only.
    const double tolerance = c.function == "chirp" ? 5e-5 : 1e-12;
    for (const auto& [position, value] : c.samples) {
        EXPECT_NEAR(signal.data[position], value, tolerance) << "sample " << position;
    }
}

// Instances are named after the prefix, the suite and the index in sampleCases().
INSTANTIATE_TEST_SUITE_P(Functions, WaveformSamples, ::testing::ValuesIn(sampleCases()));
