// What each waveform function refuses, and what it only warns about.

#include "GeneratorFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using velora::wavegentest::GeneratorTest;
using velora::wavegentest::Refusal;

namespace {

// Wraps an int32_t so the argument is an integer Value rather than a real; the tables mix n() with
// Value(double) and Value(string) to reach the checks for each kind.
Value n(int32_t v)
{
    return Value(v);
}

// Builds size integer arguments that are all 1. The values only fill the slots, so the refusal
// expected from such a list depends on how many arguments there are.
std::vector<Value> count(std::size_t size)
{
    return std::vector<Value>(size, Value(int32_t{1}));
}

// One refused call and the Refusal expected from the fixture's refusal helper. Where a case gives
// only the message, the argument number stays at Refusal's default.
struct RefusalCase {
    std::string function;
    std::vector<Value> arguments;
    Refusal expected;
};

// Lets gtest print a failing parameter as the function and its argument count instead of the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const RefusalCase& c)
{
    return out << c.function << " with " << c.arguments.size() << " argument(s)";
}

// The cases live in a function-local static, so the vector is fully built when ValuesIn reads it
// at registration, whatever order other statics are initialised in.
const std::vector<RefusalCase>& refusalCases()
{
    // Functions that take an optional leading amplitude appear in both forms. The same check then
    // names a position one higher: sawtooth's periods are argument 3 with three arguments and
    // argument 4 with four, and the same holds for sinc's beta and drag's sigma.
    static const std::vector<RefusalCase> cases{
        // Wrong numbers of arguments name the shortest form.
        {"zeros", count(2), {"function 'zeros' expects 1 argument(s), 2 argument(s) given"}},
        {"rect", count(1), {"function 'rect' expects 2 argument(s), 1 argument(s) given"}},
        {"ramp", count(4), {"function 'ramp' expects 3 argument(s), 4 argument(s) given"}},
        {"sine", count(5), {"function 'sine' expects 3 argument(s), 5 argument(s) given"}},
        {"triangle", count(2), {"function 'triangle' expects 3 argument(s), 2 argument(s) given"}},
        {"sinc", count(5), {"function 'sinc' expects 3 argument(s), 5 argument(s) given"}},
        {"chirp", count(2), {"function 'chirp' expects 3 or 4 arguments, 2 argument(s) given"}},
        {"chirp", count(6), {"function 'chirp' expects 3 or 4 arguments, 6 argument(s) given"}},
        {"gauss", count(1), {"function 'gauss' expects 3 argument(s), 1 argument(s) given"}},
        {"gauss", count(5), {"function 'gauss' expects 3 argument(s), 5 argument(s) given"}},
        {"drag", count(2), {"function 'drag' expects 3 argument(s), 2 argument(s) given"}},
        {"blackman", count(4), {"function 'blackman' expects 2 argument(s), 4 argument(s) given"}},
        {"hamming", count(3), {"function 'hamming' expects 1 argument(s), 3 argument(s) given"}},
        {"hann", count(0), {"function 'hann' expects 1 argument(s), 0 argument(s) given"}},
        {"rrc", count(6), {"function 'rrc' expects 3 argument(s), 6 argument(s) given"}},
        {"marker", count(1), {"function 'marker' expects 2 argument(s), 1 argument(s) given"}},
        {"mask", count(3), {"function 'mask' expects 2 argument(s), 3 argument(s) given"}},
        {"placeholder", count(4), {"function 'placeholder' expects 1 to 3 argument(s), 4 argument(s) given"}},
        {"placeholder", count(0), {"function 'placeholder' expects 1 to 3 argument(s), 0 argument(s) given"}},
        {"randomGauss", count(2), {"function 'randomGauss' expects 3 argument(s), 2 argument(s) given"}},
        {"rand", count(5), {"function 'rand' expects 3 argument(s), 5 argument(s) given"}},
        {"randomUniform", {n(100), n(1), n(2)}, {"function 'randomUniform' expects 1 argument(s), 3 argument(s) given"}},
        {"lfsrGaloisMarker", count(3), {"function 'lfsrGaloisMarker' expects 4 argument(s), 3 argument(s) given"}},
        // Values out of range.
        {"ramp", {n(4), n(0), Value(1.5)}, {"argument 3 of ramp is out of the allowed range of -1.0 to 1.0", 3}},
        {"ramp", {n(4), Value(-1.5), Value(2.0)}, {"argument 2 of ramp is out of the allowed range of -1.0 to 1.0", 2}},
        {"sawtooth", {n(8), n(0), n(-1)}, {"argument 3 (number of periods) of sawtooth must be positive", 3}},
        {"sawtooth", {n(8), Value(1.0), n(0), n(-1)}, {"argument 4 (number of periods) of sawtooth must be positive", 4}},
        {"sine", {n(8), n(0), Value(-0.5)}, {"argument 3 (number of periods) of sine must be positive", 3}},
        {"cosine", {n(-8), n(0), n(1)}, {"argument 1 (length) of cosine must be positive", 1}},
        {"sinc", {n(5), n(2), n(0)}, {"argument 3 (beta) of sinc is not allowed to be 0", 3}},
        {"sinc", {n(5), Value(1.0), n(2), Value(0.0)}, {"argument 4 (beta) of sinc is not allowed to be 0", 4}},
        {"sinc", {n(5), n(-2), n(1)}, {"argument 2 (position) of sinc must be positive", 2}},
        {"gauss", {n(10), n(5), n(0)}, {"argument 3 (sigma) of gauss is not allowed to be 0"}},
        {"drag", {n(11), n(5), Value(0.0)}, {"argument 3 (sigma) of drag is not allowed to be 0"}},
        {"drag", {n(11), Value(1.0), n(5), Value(0.0)}, {"argument 4 (sigma) of drag is not allowed to be 0"}},
        {"rrc", {n(4), Value("a"), n(1)}, {"argument 2 (position) of rrc must be a const"}},
        {"blackman", {n(4), Value(1.0), Value("a")}, {"argument 3 (alpha) of blackman must be a const"}},
        {"marker", {n(8), n(-1)}, {"argument 2 (markerValue) of marker must be positive", 2}},
        {"mask", {n(8), n(-1)}, {"argument 2 (mask) of mask must be positive", 2}},
        {"marker", {Value("8"), n(1)}, {"argument 1 (samples) of marker must be a const"}},
        {"placeholder", {n(-1)}, {"argument 1 (samples) of placeholder must be positive", 1}},
        {"placeholder", {n(8), Value(9e9)}, {"argument 2 (marker0) of placeholder out of range, positive overflow", 2}},
        {"randomGauss", {n(4), Value("m"), n(1)}, {"argument 2 (mean) of randomGauss must be a const"}},
        {"rand", {n(4), n(0), Value("s")}, {"argument 3 (standard deviation) of rand must be a const"}},
        {"lfsrGaloisMarker", {n(8), n(3), n(12), n(1)}, {"2 (markerBit) value 3 must be 1 or 2"}},
        {"lfsrGaloisMarker", {n(8), n(0), n(12), n(1)}, {"2 (markerBit) value 0 must be 1 or 2"}},
        {"lfsrGaloisMarker", {n(8), n(1), n(12), n(0)}, {"argument 4 (initial), LFSR initial value, can't be 0"}},
        {"lfsrGaloisMarker", {n(8), n(1), n(-12), n(1)}, {"argument 3 (polynomial) of lfsrGaloisMarker must be positive", 3}},
        {"vect", {Value(0.5), Value("x")}, {"argument 2 (amplitude) of vect must be a const"}},
    };
    // The static outlives every test instance, so the reference handed to ValuesIn stays valid.
    return cases;
}

// Each RefusalCase becomes its own test instance with a fresh GeneratorTest, so one case's waves
// or warnings never reach another.
class Refusals : public GeneratorTest, public ::testing::WithParamInterface<RefusalCase> {};

}  // namespace

// Besides the exact message and argument number, a refused call must leave the manager's waveform
// table empty, so no wave is added before the refusal.
TEST_P(Refusals, NameTheArgumentAndTheFunction)
{
    const RefusalCase& c = GetParam();
    EXPECT_EQ(refusal(c.function, c.arguments), c.expected);
    EXPECT_TRUE(front->getManager().waveforms.empty());
}

// Instances are named after this prefix, the suite and the index of the case in refusalCases().
INSTANTIATE_TEST_SUITE_P(Functions, Refusals, ::testing::ValuesIn(refusalCases()));

namespace {

// Reads the fixture's warnings list, which keeps collecting across calls until it is cleared.
class Warnings : public GeneratorTest {};

}  // namespace

// Cases with an empty expectation pin the edge that must not warn: hann at amplitude exactly -1.0,
// a vect sample of 2.0, and a gauss position equal to the length 10, where only 10.5 warns. The
// drag case shows that both warnings come, amplitude first, then position.
TEST_F(Warnings, AreGivenAndTheWaveIsMadeAnyway)
{
    struct Case {
        std::string function;
        std::vector<Value> arguments;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"sine", {n(4), Value(1.5), n(0), n(1)},
         {"sine has a higher amplitude than 1.0, waveform amplitude will be limited to 1.0"}},
        {"hann", {n(3), Value(-1.5)}, {"hann has a higher amplitude than 1.0, waveform amplitude will be limited to 1.0"}},
        {"hann", {n(3), Value(-1.0)}, {}},
        {"vect", {Value(2.0)}, {}},
        {"sinc", {n(5), n(7), n(1)}, {"argument 2 (position) of sinc is larger than the waveform length"}},
        {"sinc", {n(5), Value(0.5), n(6), n(1)}, {"argument 3 (position) of sinc is larger than the waveform length"}},
        {"gauss", {n(10), n(10), n(2)}, {}},
        {"gauss", {n(10), Value(10.5), n(2)}, {"argument 2 (position) of gauss is larger than the waveform length"}},
        {"drag", {n(10), Value(2.0), n(11), n(2)},
         {"drag has a higher amplitude than 1.0, waveform amplitude will be limited to 1.0",
          "argument 3 (position) of drag is larger than the waveform length"}},
        {"rrc", {n(10), n(11), Value(0.5)}, {"argument 2 (position) of rrc is larger than the waveform length"}},
        {"marker", {n(8), n(7)}, {"marker value 7 is larger than the maximum possible value 3, will be capped to 3"}},
        {"randomGauss", {n(3), Value(2.0), n(0), n(1)},
         {"randomGauss has a higher amplitude than 1.0, waveform amplitude will be limited to 1.0"}},
        {"randomUniform", {n(3), Value(-2.0)},
         {"randomUniform has a higher amplitude than 1.0, waveform amplitude will be limited to 1.0"}},
    };
    for (const Case& c : cases) {
        // Cleared for each case so the comparison sees only the warnings of this call.
        warnings.clear();
        // The call must still yield a wave; a warning never turns into a refusal.
        EXPECT_TRUE(call(c.function, c.arguments)) << c.function;
        EXPECT_EQ(warnings, c.expected) << c.function;
    }
}

// The limit is strictly more than 100: 101 values warn once for the whole call and still give all
// 101 samples, while 100 values give no warning.
TEST_F(Warnings, VectDiscouragesLongListsOnce)
{
    const std::vector<Value> values(101, Value(0.25));
    EXPECT_EQ(samples("vect", values).size(), 101u);
    EXPECT_THAT(warnings, ::testing::ElementsAre("using vect with more that 100 arguments is discouraged, use CSV "
                                                 "files to define your waveforms instead"));
    warnings.clear();
    samples("vect", std::vector<Value>(100, Value(0.5)));
    EXPECT_TRUE(warnings.empty());
}

// With position 7 and length 5, the peak of 1.0 falls past the last sample, so every sample stays
// strictly below the amplitude 1.
TEST_F(Warnings, SincBeyondItsLengthNeverReachesTheAmplitude)
{
    for (const double sample : samples("sinc", {n(5), n(7), n(1)})) {
        EXPECT_LT(sample, 1.0);
    }
}
