// filter(b, a, x): the difference equation from rest, its checks, and a
// cancel request in the middle of a long filter.

#include "WaveOperandsFixture.hpp"

#include "support/CancelCallback.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::wavegentest;

namespace {

// Adds nothing to WaveOperandsTest; wave, result, refusal and reserved all come from that fixture.
class Filter : public WaveOperandsTest {};

struct FilterCase {
    const char* what;
    Samples b;
    Samples a;
    Samples x;
    Samples expected;
};

// Stops the work at its second poll.
class CancelSecondPoll : public CancelCallback {
public:
    // The count goes up before the comparison, so the first poll returns false and the second
    // returns true.
    bool poll() override { return ++polls >= 2; }
    int polls = 0;
};

}  // namespace

TEST_F(Filter, FollowsTheDifferenceEquation)
{
    // The one-pole case is y[n] = x[n] + 0.5·y[n-1], so an impulse gives 1, 0.5, 0.25, 0.125. With
    // a[0] = 2, each output is halved. With four b taps on two samples, y[1] = x[1] + x[0] = 2,
    // and the zero a taps add nothing.
    const FilterCase cases[] = {
        {"identity", {1.0}, {1.0}, {0.5, -0.25, 1.5}, {0.5, -0.25, 1.5}},
        {"two-tap moving average", {0.5, 0.5}, {1.0}, {1, 0, 0, 0}, {0.5, 0.5, 0, 0}},
        {"one pole", {1.0}, {1.0, -0.5}, {1, 0, 0, 0}, {1, 0.5, 0.25, 0.125}},
        {"a[0] divides the whole sum", {1.0}, {2.0}, {1, 1}, {0.5, 0.5}},
        {"more taps than samples", {1, 1, 1, 1}, {1.0, 0, 0, 0, 0}, {1, 1}, {1, 2}},
    };
    for (const FilterCase& c : cases) {
        // Every input sample carries marker byte 3, yet the output has no markers and markerBits
        // {0}.
        const Signal& y = result("filter", {wave(c.b), wave(c.a), wave(c.x, 1, Bytes(c.x.size(), 3))});
        EXPECT_EQ(y.data, c.expected) << c.what;
        EXPECT_FALSE(y.hasMarkers()) << c.what;
        EXPECT_EQ(y.markerBits, Bytes{0}) << c.what;
    }
}

TEST_F(Filter, CoefficientsMayHaveAnyChannelsButTheInputOnlyOne)
{
    // A two-channel b is accepted and gives the same result as the mono two-tap average on the
    // three-sample input.
    const Signal& y = result("filter", {wave({0.5, 0.5}, 2), wave({1.0}), wave({1, 0, 0})});
    EXPECT_EQ(y.data, (Samples{0.5, 0.5, 0}));
    EXPECT_EQ(refusal("filter", {wave({1.0}), wave({1.0}), wave({1, 0}, 2)}),
              (Refusal{"the filter function just supports one channel waveforms", 0}));
}

// An empty a is refused before a zero first element, and both before b; these refusals carry
// argument 0.
TEST_F(Filter, ChecksItsCoefficientsInOrder)
{
    const Value one = wave({1.0});
    const Value none = wave({});
    const Value zeroFirst = wave({0.0, 1.0});
    // Both a and b are empty, yet the message names a, because a is checked first.
    EXPECT_EQ(refusal("filter", {none, none, one}), (Refusal{"wave a needs at least one sample", 0}));
    EXPECT_EQ(refusal("filter", {none, zeroFirst, one}), (Refusal{"first element of wave a can't be zero", 0}));
    EXPECT_EQ(refusal("filter", {none, one, one}), (Refusal{"wave b needs at least one sample", 0}));
    // These refusals carry -1, so they arrive as a plain WaveformGeneratorException, while the
    // unknown waveform below comes with argument 3.
    EXPECT_EQ(refusal("filter", {one, one}), (Refusal{"function 'filter' expects 3 argument(s), 2 argument(s) given"}));
    EXPECT_EQ(refusal("filter", {one, n(1), one}), (Refusal{"argument 2 (a) of filter must be a string"}));
    EXPECT_EQ(refusal("filter", {one, one, Value("gone")}), (Refusal{"tried to 'filter' the unknown waveform 'gone'", 3}));
}

TEST_F(Filter, EmptyInputComesBackAsItIsAndAFourthArgumentIsNotRead)
{
    const Value one = wave({1.0});
    EXPECT_TRUE(result("filter", {one, one, wave({})}).data.empty());
    // The fourth argument 7 changes nothing: with b = a = {1} the output is the input.
    EXPECT_EQ(result("filter", {one, one, wave({0.25}), n(7)}).data, (Samples{0.25}));
    // A reserve-only input is given its zeros.
    EXPECT_EQ(result("filter", {one, one, reserved(3)}).data, (Samples{0, 0, 0}));
}

// The callback is set on the generator itself. The call still returns a signal, just one shorter
// than the input.
TEST_F(Filter, StopsWhenTheHostCancels)
{
    auto cancel = std::make_shared<CancelSecondPoll>();
    generator.setCancelCallback(cancel);
    const Signal& y = result("filter", {wave({1.0}), wave({1.0}), wave(Samples(100000, 0.5))});
    // Exactly two polls: once the callback has asked to stop, it is not polled again.
    EXPECT_EQ(cancel->polls, 2);
    EXPECT_LT(y.data.size(), 100000u);
}
