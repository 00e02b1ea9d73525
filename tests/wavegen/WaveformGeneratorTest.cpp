/*
 * Exercises the waveform generator through the GeneratorTest helpers call, refusal and samples,
 * and through the generator itself with addZeros, eval, getWaveArg and callCached. Equal calls get
 * back the same wave, while random and placeholder functions, and waves changed in place, are
 * never reused. A refused call must leave the manager's table and its waveIndex counter as they
 * were. Argument Values of every kind read as lengths and reals, and the image size limit caps
 * lengths. Long random waves are cut short when the CancelCallback set on the generator answers
 * true.
 */
#include "GeneratorFixture.hpp"

#include "asm/EvalResults.hpp"
#include "support/CancelCallback.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace velora;
using velora::wavegentest::GeneratorTest;
using velora::wavegentest::Refusal;
using ::testing::ElementsAre;
using ::testing::Each;

namespace {

// Adds nothing to GeneratorTest; it gives these tests their own suite name.
class Generator : public GeneratorTest {};

}  // namespace

// The order is asserted exactly, not as a set. isFunction is case sensitive ("Sine" is refused)
// and knows only the generator's own names, not other language functions such as playWave.
TEST_F(Generator, RegistersItsFunctionsInTheLanguagesOrder)
{
    EXPECT_THAT(generator.functionNames(),
                ElementsAre("zeros", "ones", "sine", "cosine", "sinc", "ramp", "sawtooth", "triangle", "gauss", "drag",
                            "blackman", "hamming", "hann", "rect", "chirp", "mask", "marker", "rand", "randomGauss",
                            "randomUniform", "lfsrGaloisMarker", "rrc", "vect", "placeholder", "join", "add",
                            "interleave", "scale", "multiply", "cut", "flip", "filter", "circshift"));
    for (const auto& name : generator.functionNames()) {
        EXPECT_TRUE(generator.isFunction(name)) << name;
    }
    EXPECT_FALSE(generator.isFunction("playWave"));
    EXPECT_FALSE(generator.isFunction("Sine"));
}

// The three ones calls come first so the counter shows in the name: __sine_12_3 joins the
// function, the line set with setLineNumber and the 3 that follows the three earlier waves. The
// repeated sine returns the same wave with useCount 2, so the table holds 4 waves.
TEST_F(Generator, AnEqualCallReusesTheWaveItMade)
{
    front->setLineNumber(12);
    for (int i = 0; i < 3; ++i) {
        call("ones", {Value(int32_t{i + 1})});
    }
    const auto first = call("sine", {Value(int32_t{1024}), Value(int32_t{0}), Value(int32_t{1})});
    const auto second = call("sine", {Value(int32_t{1024}), Value(int32_t{0}), Value(int32_t{1})});
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->name, "__sine_12_3");
    EXPECT_EQ(first->useCount, 2);
    EXPECT_EQ(first->genFunc, "sine");
    EXPECT_EQ(first->type, Waveform::eGEN);
    EXPECT_EQ(front->getManager().waveforms.size(), 4u);
    // An int and a real are different arguments, however equal in value.
    const auto real = call("sine", {Value(int32_t{1024}), Value(0.0), Value(int32_t{1})});
    EXPECT_NE(real, first);
}

// With identical arguments each of these makes a second, distinct wave, and the first keeps
// useCount 1 because it was never handed out again.
TEST_F(Generator, NeverCachedFunctionsMakeANewWaveOnEveryCall)
{
    for (const auto& [name, arguments] : std::vector<std::pair<std::string, std::vector<Value>>>{
             {"randomUniform", {Value(int32_t{100})}},
             {"randomGauss", {Value(int32_t{4}), Value(int32_t{0}), Value(int32_t{1})}},
             {"rand", {Value(int32_t{4}), Value(int32_t{0}), Value(int32_t{1})}},
             {"placeholder", {Value(int32_t{64})}},
         }) {
        const auto first = call(name, arguments);
        const auto second = call(name, arguments);
        EXPECT_NE(first, second) << name;
        EXPECT_EQ(first->useCount, 1) << name;
    }
}

// The deprecated mask still records "mask" as genFunc and sets every marker byte to 2. The
// warnings name the replacement functions in call order.
TEST_F(Generator, DeprecatedNamesWarnAndRunTheirOwnFunction)
{
    const auto masked = call("mask", {Value(int32_t{16}), Value(int32_t{2})});
    EXPECT_EQ(masked->genFunc, "mask");
    EXPECT_THAT(masked->signal.marker, Each(2));
    call("rand", {Value(int32_t{2}), Value(int32_t{0}), Value(int32_t{1})});
    EXPECT_THAT(warnings, ElementsAre("function 'mask' is deprecated, please use 'marker'",
                                      "function 'rand' is deprecated, please use 'randomGauss'"));
}

// Four refusal paths: an unknown function (argument 0, no argument at fault), a value check, an
// unknown wave name given to scale, and an arity check. waveIndex is compared as well, so a
// refused call consumes no name number.
TEST_F(Generator, RefusedCallsLeaveTheTableAsItWas)
{
    call("ones", {Value(int32_t{4})});
    const auto waves = front->getManager().waveforms.size();
    const auto counter = front->getManager().waveIndex;
    EXPECT_EQ(refusal("foo", {}), (Refusal{"calling unknown function 'foo'", 0}));
    EXPECT_EQ(refusal("zeros", {Value(int32_t{-1})}), (Refusal{"argument 1 (length) of zeros must be positive", 1}));
    EXPECT_EQ(refusal("scale", {Value("w"), Value(2.0)}), (Refusal{"tried to 'scale' the unknown waveform 'w'", 1}));
    EXPECT_EQ(refusal("filter", {}), (Refusal{"function 'filter' expects 3 argument(s), 0 argument(s) given"}));
    EXPECT_EQ(front->getManager().waveforms.size(), waves);
    EXPECT_EQ(front->getManager().waveIndex, counter);
}

// A string where a number belongs is refused as "must be a const". 5e9 and -3e9 overflow in their
// directions, and -1.5 passes the range check but is then refused as not positive.
TEST_F(Generator, ArgumentHelpersRefuseWhatIsNoNumberOrOutOfRange)
{
    struct Case {
        std::string function;
        std::vector<Value> arguments;
        Refusal expected;
    };
    const std::vector<Case> cases{
        {"zeros", {Value("8")}, {"argument 1 (length) of zeros must be a const"}},
        {"zeros", {Value(5e9)}, {"argument 1 (length) of zeros out of range, positive overflow", 1}},
        // Beyond INT32_MAX but within 32 bits the value wraps, as every conversion to int does.
        {"zeros", {Value(3e9)}, {"argument 1 (length) of zeros must be positive", 1}},
        {"zeros", {Value(-3e9)}, {"argument 1 (length) of zeros out of range, negative overflow", 1}},
        {"zeros", {Value(-0.5 - 1.0)}, {"argument 1 (length) of zeros must be positive", 1}},
        {"sine",
         {Value(int32_t{4}), Value("a"), Value(0.0), Value(1.0)},
         {"argument 2 (amplitude) of sine must be a const"}},
        {"sine",
         {Value(int32_t{4}), Value(0.0), Value("p")},
         {"argument 3 (number of periods) of sine must be a const"}},
        {"ones", {}, {"function 'ones' expects 1 argument(s), 0 argument(s) given"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.function, c.arguments), c.expected) << c.function;
    }
}

// A real length drops its fraction, so 3.9 gives 3 samples. true reads as 1 both as a length and
// as rect's amplitude, and a length of 0 gives an empty wave rather than a refusal.
TEST_F(Generator, NumbersOfEveryKindReadAsLengthsAndReals)
{
    EXPECT_EQ(samples("zeros", {Value(3.9)}).size(), 3u);
    EXPECT_EQ(samples("zeros", {Value(true)}).size(), 1u);
    EXPECT_EQ(samples("zeros", {Value(int32_t{0})}).size(), 0u);
    EXPECT_THAT(samples("rect", {Value(int32_t{2}), Value(true)}), ElementsAre(1.0, 1.0));
}

// The samples keep the amplitude given: 1.5 stays 1.5 and NaN stays NaN. Only the 1.5 call warns;
// -1.0 and NaN give no warning.
TEST_F(Generator, AnAmplitudeBeyondOneWarnsAndIsUsedAsGiven)
{
    EXPECT_EQ(samples("rect", {Value(int32_t{1}), Value(1.5)}).front(), 1.5);
    EXPECT_EQ(samples("rect", {Value(int32_t{1}), Value(-1.0)}).front(), -1.0);
    EXPECT_TRUE(std::isnan(samples("rect", {Value(int32_t{1}), Value(std::nan(""))}).front()));
    EXPECT_THAT(warnings,
                ElementsAre("rect has a higher amplitude than 1.0, waveform amplitude will be limited to 1.0"));
}

// Both requests for 32 zeros share one wave, marked for loading, whose useCount counts each
// request.
TEST_F(Generator, AddZerosMakesOneLoadedWavePerLength)
{
    generator.addZeros(32);
    generator.addZeros(32);
    ASSERT_EQ(front->getManager().waveforms.size(), 1u);
    const auto wave = front->getManager().waveforms.front();
    EXPECT_TRUE(wave->load);
    EXPECT_EQ(wave->useCount, 2);
    EXPECT_EQ(wave->signal.data, std::vector<double>(32, 0.0));
}

// eval returns one value of type eWAVE with no value kind and no valid register, and its string is
// the name of the attached waveform. No code is emitted for it.
TEST_F(Generator, EvalGivesTheWaveAsTheValueOfAnExpression)
{
    const auto result = generator.eval("ones", {Value(int32_t{4})});
    ASSERT_EQ(result->valueCount(), 1u);
    EXPECT_EQ(result->values.front().varType, VarType::eWAVE);
    EXPECT_EQ(result->values.front().valueKind, ValueKind::eNONE);
    EXPECT_FALSE(result->values.front().reg.isValid());
    ASSERT_TRUE(result->waveform);
    EXPECT_EQ(result->getValue().toString(), result->waveform->name);
    EXPECT_TRUE(result->code.empty());
}

// Only a string naming a wave in the table is accepted. A non-string throws
// WaveformGeneratorException; an unknown name throws WaveformGeneratorValueException carrying the
// argument number passed in, 2 here.
TEST_F(Generator, WaveArgumentsNameAnExistingWave)
{
    const auto wave = call("ones", {Value(int32_t{4})});
    EXPECT_EQ(generator.getWaveArg(Value(wave->name), "1 (wave)", 1, "scale"), wave);
    try {
        generator.getWaveArg(Value(int32_t{3}), "1 (wave)", 1, "scale");
        ADD_FAILURE();
    } catch (const WaveformGeneratorException& e) {
        EXPECT_STREQ(e.what(), "argument 1 (wave) of scale must be a string");
    }
    try {
        generator.getWaveArg(Value("nowhere"), "2 (wave)", 2, "scale");
        ADD_FAILURE();
    } catch (const WaveformGeneratorValueException& e) {
        EXPECT_STREQ(e.what(), "tried to 'scale' the unknown waveform 'nowhere'");
        EXPECT_EQ(e.argumentNumber, 2);
    }
}

// At two bytes a sample, 32 samples fill 64 bytes and 33 are refused at argument 1, also by the
// functions that store no computed samples. With 0x10000000 bytes, INT32_MAX samples would need
// 4294967294 bytes against 268435456.
TEST_F(Generator, ALengthThatCannotFitTheImageIsRefusedBeforeAllocating)
{
    generator.setImageSizeLimit(64);  // 32 samples of two bytes
    EXPECT_EQ(samples("zeros", {Value(int32_t{32})}).size(), 32u);
    const Refusal tooLong{"argument 1 (length) of zeros is too large: 33 samples do not fit into an image of 64 bytes",
                          1};
    EXPECT_EQ(refusal("zeros", {Value(int32_t{33})}), tooLong);
    EXPECT_EQ(refusal("placeholder", {Value(int32_t{33})}).argument, 1);
    EXPECT_EQ(refusal("marker", {Value(int32_t{33}), Value(int32_t{1})}).argument, 1);
    EXPECT_EQ(refusal("randomGauss", {Value(int32_t{33}), Value(0.0), Value(1.0)}).argument, 1);
    EXPECT_EQ(
        refusal("lfsrGaloisMarker", {Value(int32_t{33}), Value(int32_t{1}), Value(int32_t{12}), Value(int32_t{1})})
            .argument,
        1);
    // The largest length a program can write, with a real target's limit.
    generator.setImageSizeLimit(0x10000000);
    EXPECT_EQ(refusal("sine", {Value(std::numeric_limits<int32_t>::max()), Value(0.0), Value(1.0)}).argument, 1);
}

// Reuse must never hand back samples that an equal call would not give.
TEST_F(Generator, AWaveChangedInPlaceIsNotReusedNorAreWavesMadeFromIt)
{
    // runs counts how often the lambda body runs, so a reused result shows as an unchanged count.
    int runs = 0;
    // Reads its wave argument by name through getWaveArg and returns a doubled copy; callCached
    // decides whether it runs or an earlier result is returned.
    const auto twice = [&](const std::vector<Value>& arguments) {
        ++runs;
        Signal signal = generator.getWaveArg(arguments[0], "1 (wave)", 1, "twice")->signal;
        for (double& sample : signal.data) {
            sample *= 2.0;
        }
        return signal;
    };
    const auto a = call("ones", {Value(int32_t{4})});
    const auto b = generator.callCached("twice", {Value(a->name)}, twice);
    const auto c = generator.callCached("twice", {Value(b->name)}, twice);
    // The same arguments as the call that made b return b without running, so runs stays 2.
    EXPECT_EQ(generator.callCached("twice", {Value(a->name)}, twice), b);
    EXPECT_EQ(runs, 2);

    // After a's first sample is changed and reported with markChangedInPlace, twice on a runs
    // again and gives a new wave whose first sample is 0.5 × 2 = 1.0. ones(4) also stops returning
    // a.
    a->signal.data[0] = 0.5;
    front->markChangedInPlace(a);
    const auto again = generator.callCached("twice", {Value(a->name)}, twice);
    EXPECT_NE(again, b);
    EXPECT_EQ(again->signal.data[0], 1.0);
    EXPECT_NE(call("ones", {Value(int32_t{4})}), a);
    // b itself did not change, so what was made from b stays valid.
    EXPECT_EQ(generator.callCached("twice", {Value(b->name)}, twice), c);
    // Only the rerun on a ran; the call on b was answered from the earlier result.
    EXPECT_EQ(runs, 3);
}

namespace {

// Answers true from the given poll on.
class StopAt : public CancelCallback {
public:
    // poll counts every call and answers true from the stopAt_-th call on; with 2, the first poll
    // is false and the second true.
    explicit StopAt(int poll) : stopAt_(poll) {}
    bool poll() override { return ++polls >= stopAt_; }
    int polls = 0;

private:
    int stopAt_;
};

}  // namespace

// With the stop at the second poll, randomGauss and randomUniform return 65536 of the 70000
// samples asked for, and randomGauss polls exactly twice. polls is reset before each call because
// StopAt keeps counting across calls.
TEST_F(Generator, RandomWavesStopEarlyWhenTheHostCancels)
{
    auto stop = std::make_shared<StopAt>(2);
    generator.setCancelCallback(stop);
    EXPECT_EQ(samples("randomGauss", {Value(int32_t{70000}), Value(0.0), Value(1.0)}).size(), 65536u);
    EXPECT_EQ(stop->polls, 2);
    stop->polls = 0;
    EXPECT_EQ(samples("randomUniform", {Value(int32_t{70000})}).size(), 65536u);
    stop->polls = 0;
    // rand never asks.
    EXPECT_EQ(samples("rand", {Value(int32_t{70000}), Value(0.0), Value(1.0)}).size(), 70000u);
    EXPECT_EQ(stop->polls, 0);
    // Without a host the waves are complete.
    generator.setCancelCallback({});
    EXPECT_EQ(samples("randomUniform", {Value(int32_t{70000})}).size(), 70000u);
}
