// What the wave-arithmetic functions refuse, with the message and the number
// of the argument at fault; a refused call leaves no wave behind.

#include "WaveOperandsFixture.hpp"

#include "wavetable/WavetableFront.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::wavegentest;

namespace {

// Fixture with three operands made once per test: a mono wave, a stereo wave and a declared wave
// that has no samples.
class ArithmeticRefusals : public WaveOperandsTest {
protected:
    void SetUp() override
    {
        // Three frames on one channel, so the valid frame positions are 0 to 2.
        mono = wave({0.1, 0.2, 0.3});
        // Two samples on two channels make one stereo frame.
        stereo = wave({0.1, 0.2}, 2);
        // What `wave w;` declares: a wave without samples or a source.
        never = Value(front->newGeneratedWaveform("w")->name);
    }

    // Values that name the waves in the table, passed as wave arguments.
    Value mono, stereo, never;
};

}  // namespace

TEST_F(ArithmeticRefusals, NameTheArgumentAtFault)
{
    // One call and the message and argument number it must be refused with; some cases give no
    // argument number.
    struct Case {
        std::string function;
        std::vector<Value> arguments;
        Refusal expected;
    };
    // A name that no wave in the table has.
    const Value missing("missing");
    const std::string uninitialized = "tried to access uninitialized waveform";
    // With a trailing number, interleave needs at least 3 arguments: two waves and the minimum
    // length. cut refuses from = 3 on mono because its last frame is 2.
    const Case cases[] = {
        {"add", {mono}, {"function 'add' expects at least 2 argument(s), 1 arguments given"}},
        {"multiply", {}, {"function 'multiply' expects at least 2 argument(s), 0 arguments given"}},
        {"add", {mono, n(5)}, {"function 'add' expects just waveforms (string or wave) as arguments"}},
        {"multiply", {mono, Value(0.5)}, {"function 'multiply' expects just waveforms (string or wave) as arguments"}},
        // A missing wave before the first number is reported first.
        {"add", {mono, missing, n(5)}, {"tried to 'add' the unknown waveform 'missing'", 2}},
        {"add", {mono, stereo},
         {"inconsistent number of channels in waveform add command (waveform " + stereo.toString() +
              " has 2, expected 1)",
          2}},
        {"add", {mono, never}, {uninitialized, 2}},
        {"scale", {mono}, {"function 'scale' expects 2 argument(s), 1 argument(s) given"}},
        {"scale", {mono, Value("x")}, {"argument 2 (factor) of scale must be a const"}},
        {"scale", {n(1), n(2)}, {"argument 1 (wave) of scale must be a string"}},
        {"scale", {never, n(2)}, {uninitialized, 1}},
        {"join", {mono}, {"function 'join' expects at least 2 argument(s), 1 arguments given"}},
        {"join", {mono, n(3)}, {"join expects at least 2 waveforms"}},
        {"join", {mono, mono, n(-1)}, {"argument 3 (interpolation length) of join must be positive", 3}},
        {"join", {mono, mono, Value("x"), n(1)}, {"tried to 'join' the unknown waveform 'x'", 3}},
        {"join", {mono, stereo},
         {"inconsistent number of channels in waveform join command (waveform " + stereo.toString() +
              " has 2, expected 1)",
          2}},
        {"join", {never, mono}, {uninitialized, 1}},
        {"interleave", {mono}, {"function 'interleave' expects at least 2 argument(s), 1 arguments given"}},
        {"interleave", {mono, n(100)}, {"function 'interleave' expects at least 3 argument(s), 2 arguments given"}},
        {"interleave", {mono, Value(1.0), mono}, {"function 'interleave' expects just waveforms (string or wave) as arguments"}},
        {"interleave", {mono, missing}, {"tried to 'interleave' the unknown waveform 'missing'", 2}},
        {"interleave", {mono, never}, {uninitialized, 2}},
        {"cut", {mono, n(1)}, {"function 'cut' expects 3 argument(s), 2 argument(s) given"}},
        {"cut", {mono, n(3), n(0)}, {"argument 2 (from) of cut is greater than the waveform length", 2}},
        {"cut", {mono, n(0), n(3)}, {"argument 3 (to) of cut is greater than the waveform length", 3}},
        {"cut", {mono, n(-1), n(0)}, {"argument 2 (from) of cut must be positive", 2}},
        {"cut", {never, n(0), n(0)}, {uninitialized, 1}},
        {"flip", {mono, mono}, {"function 'flip' expects 1 argument(s), 2 argument(s) given"}},
        {"flip", {missing}, {"tried to 'flip' the unknown waveform 'missing'", 1}},
        {"flip", {never}, {uninitialized, 1}},
        {"circshift", {mono}, {"function 'circshift' expects 2 argument(s), 1 argument(s) given"}},
        {"circshift", {mono, n(-1)}, {"argument 2 (n) of circshift must be positive", 2}},
        {"circshift", {never, n(1)}, {uninitialized, 1}},
        {"filter", {mono, mono, never}, {uninitialized, 3}},
    };
    // Counted after SetUp has added its three waves, so only waves left behind by the refused
    // calls would change the count.
    const auto waves = front->getManager().waveforms.size();
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.function, c.arguments), c.expected) << c.function;
    }
    EXPECT_EQ(front->getManager().waveforms.size(), waves);
}

TEST_F(ArithmeticRefusals, ResultsBeyondThirtyTwoBitsAreRefusedBeforeTheyAreMade)
{
    // A reserve-only wave of 2000000000 frames on one channel, so joining two of them makes no
    // samples.
    const Value placeholder = reserved(2000000000);
    // 2000000000 + 2000000000 = 4000000000 frames on one channel.
    EXPECT_EQ(refusal("join", {placeholder, placeholder}),
              (Refusal{"the result of join would have 4000000000 samples per channel on 1 channel(s), more than a "
                       "waveform can hold"}));
    // 3 + 3 frames of mono plus 2147483647 transition frames give 2147483653.
    EXPECT_EQ(refusal("join", {mono, mono, n(2147483647)}),
              (Refusal{"the result of join would have 2147483653 samples per channel on 1 channel(s), more than a "
                       "waveform can hold"}));
    // 2000000000 frames on each of 2 channels make 4000000000 samples in all.
    EXPECT_EQ(refusal("interleave", {placeholder, placeholder}),
              (Refusal{"the result of interleave would have 2000000000 samples per channel on 2 channel(s), more "
                       "than a waveform can hold"}));
    // Within 32 bits, the image of the target is the limit.
    generator.setImageSizeLimit(1000);
    // Both monos are filled up to 400 frames, so 2 × 400 = 800 samples.
    EXPECT_EQ(refusal("interleave", {mono, mono, n(400)}),
              (Refusal{"the result of interleave would have 800 samples, which do not fit into an image of 1000 bytes"}));
    // 2000000000 + 3 frames passes the 32-bit check, so the 1000-byte image limit refuses it
    // instead.
    EXPECT_EQ(refusal("join", {placeholder, mono}),
              (Refusal{"the result of join would have 2000000003 samples, which do not fit into an image of 1000 bytes"}));
}
