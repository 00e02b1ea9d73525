// A host's request to stop a compile must reach every waveform function
// while it runs: a wave of a hundred million samples takes seconds.

#include "GeneratorFixture.hpp"

#include "support/CancelScope.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace velora;
using velora::wavegentest::GeneratorTest;

namespace {

// Counts its polls and asks to stop from poll `stopAt` on (never when 0).
class CountingHook : public CancelCallback {
public:
    bool poll() override { return ++polls >= stopAt && stopAt != 0; }
    int64_t polls = 0;
    int64_t stopAt = 0;
};

constexpr int32_t kSamples = 1 << 18;

Value n(int32_t value) { return Value(value); }
Value real(double value) { return Value(value); }

class Cancellation : public GeneratorTest {
protected:
    Value wave(const std::string& function, std::vector<Value> arguments)
    {
        return Value(call(function, arguments)->name);
    }
};

}  // namespace

TEST_F(Cancellation, EveryWaveformFunctionAsksWhileItWorksAndStopsWhenTold)
{
    const Value a = wave("ramp", {n(kSamples), real(-1.0), real(1.0)});
    const Value b = wave("sine", {n(kSamples), real(0.0), real(3.0)});
    const Value one = wave("ones", {n(1)});
    const std::vector<std::pair<std::string, std::vector<Value>>> calls = {
        {"zeros", {n(kSamples)}},
        {"ones", {n(kSamples)}},
        {"rect", {n(kSamples), real(0.5)}},
        {"sine", {n(kSamples), real(0.0), real(5.0)}},
        {"cosine", {n(kSamples), real(0.0), real(5.0)}},
        {"sinc", {n(kSamples), n(kSamples / 2), real(10.0)}},
        {"ramp", {n(kSamples), real(0.0), real(1.0)}},
        {"sawtooth", {n(kSamples), real(0.0), real(4.0)}},
        {"triangle", {n(kSamples), real(0.0), real(0.0)}},
        {"gauss", {n(kSamples), real(kSamples / 2), real(1000.0)}},
        {"drag", {n(kSamples), real(kSamples / 2), real(1000.0)}},
        {"blackman", {n(kSamples), real(0.16)}},
        {"hamming", {n(kSamples)}},
        {"hann", {n(kSamples)}},
        {"rrc", {n(kSamples), real(kSamples / 2), real(0.5)}},
        {"chirp", {n(kSamples), real(0.0), real(0.01)}},
        {"marker", {n(kSamples), n(1)}},
        {"rand", {n(kSamples), real(0.0), real(0.1)}},
        {"randomGauss", {n(kSamples), real(0.0), real(0.1)}},
        {"randomUniform", {n(kSamples)}},
        {"lfsrGaloisMarker", {n(kSamples), n(1), n(0xB400), n(1)}},
        {"add", {a, b}},
        {"multiply", {a, b}},
        {"scale", {a, real(0.5)}},
        {"join", {a, b, n(kSamples)}},
        {"interleave", {a, b}},
        {"cut", {a, n(kSamples - 1), n(0)}},
        {"flip", {a}},
        {"circshift", {a, n(7)}},
        {"filter", {one, one, a}},
    };
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);
    for (const auto& [function, arguments] : calls) {
        SCOPED_TRACE(function);
        // A stopped call leaves nothing behind that the next one could reuse.
        hook->polls = 0;
        hook->stopAt = 2;
        EXPECT_THROW(call(function, arguments), CompileCancelled);
        EXPECT_EQ(hook->polls, 2);

        hook->polls = 0;
        hook->stopAt = 0;
        ASSERT_NO_THROW(call(function, arguments));
        // At least between every two pieces of the samples it makes.
        EXPECT_GE(hook->polls, kSamples / static_cast<int64_t>(kCancelPiece) - 1);
    }
}

TEST_F(Cancellation, WithoutAHostNothingIsAsked)
{
    EXPECT_EQ(samples("sine", {n(kSamples), real(0.0), real(5.0)}).size(), static_cast<std::size_t>(kSamples));
    auto hook = std::make_shared<CountingHook>();
    {
        const CancelScope outer(hook);
        // An empty hook leaves the outer one in place.
        const CancelScope inner(std::weak_ptr<CancelCallback>{});
        stopIfCancelled();
        EXPECT_EQ(hook->polls, 1);
    }
    stopIfCancelled();
    EXPECT_EQ(hook->polls, 1);
}
