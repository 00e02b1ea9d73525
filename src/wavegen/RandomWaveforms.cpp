// Reproducible random waves and the LFSR marker pattern.

#include "frontend/Resources.hpp"
#include "support/CancelCallback.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/RandomSources.hpp"
#include "wavegen/WaveformArguments.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <cmath>

namespace velora {

// The polar transform: factor = sqrt(-2 ln s / s) turns the accepted pair into two deviates; it
// returns the u1 one and caches the u2 one for the next call to next().
double PolarNormalSource::finish(double u1, double u2, double s)
{
    double logS = 0.0;
    if (s > 0.0001) {
        logS = std::log(s);
    } else {
        // Tiny pairs are scaled up first, so that ln(s) keeps its precision.
        const int exponent = std::ilogb(std::fmax(std::fabs(u2), std::fabs(u1)));
        // Scaling by 2^-exponent puts the larger magnitude in [1, 2): u1 = 0.001 has exponent -10
        // and becomes 1.024. s grows by 4^exponent, so exponent times ln 4 is added back to its
        // logarithm.
        u1 = std::ldexp(u1, -exponent);
        u2 = std::ldexp(u2, -exponent);
        s = u2 * u2 + u1 * u1;
        logS = std::log(s) + exponent * 1.3862943611198906;
    }
    const double factor = std::sqrt((logS * -2.0) / s);
    cached_ = factor * u2;
    hasCached_ = true;
    return factor * u1;
}

namespace {

// The wave polls a host's cancel request every this many samples.
constexpr int32_t kCancelPollInterval = 65536;

// Read by readNormal: n samples with value (deviate * deviation + mean) * amplitude.
struct NormalArguments {
    int32_t n;
    double amplitude;
    double mean;
    double deviation;
};

// With four arguments the amplitude is argument 2 and mean and deviation move to 3 and 4; with
// three the amplitude is 1.
NormalArguments readNormal(const WaveformArguments& in)
{
    in.expectCount({3, 4}, 3);
    const int withAmplitude = in.size() == 4 ? 1 : 0;
    NormalArguments normal{};
    normal.n = in.length(1);
    normal.amplitude = withAmplitude ? in.amplitude(2) : 1.0;
    normal.mean = in.real(2 + withAmplitude, "mean");
    normal.deviation = in.real(3 + withAmplitude, "standard deviation");
    return normal;
}

// Samples from next() until n are made or the host asks to stop.
template <typename Next>
Signal cancellableSignal(int32_t n, const std::weak_ptr<CancelCallback>& hook, Next next)
{
    // The host's callback is locked once; if the host has dropped it, only stopIfCancelled is
    // checked.
    const std::shared_ptr<CancelCallback> cancel = hook.lock();
    std::vector<double> data;
    data.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // A host stop ends the loop early, and the signal keeps the samples made so far, fewer
        // than n.
        if (cancel && i % kCancelPollInterval == 0 && cancel->poll()) {
            break;
        }
        if (i % kCancelPiece == 0) {
            stopIfCancelled();
        }
        data.push_back(next());
    }
    return Signal(std::move(data), 1u);
}

}  // namespace

// rand gives n normal deviates from a 32-bit engine with a fixed seed; the sample index is not
// used.
Signal WaveformGenerator::rand(const std::vector<Value>& args)
{
    const NormalArguments normal = readNormal(WaveformArguments(*this, "rand", args));
    // Its own engine, seeded alike on every call: each call repeats the wave.
    std::mt19937 engine(5489u);
    PolarNormalSource source;
    return sampledSignal(normal.n, [&](int32_t) {
        return (source.next([&] { return canonical(engine); }) * normal.deviation + normal.mean) *
               normal.amplitude;
    });
}

// This engine is shared through Resources, so each call continues the sequence instead of
// repeating it; the host can stop the wave early.
Signal WaveformGenerator::randomGauss(const std::vector<Value>& args)
{
    const NormalArguments normal = readNormal(WaveformArguments(*this, "randomGauss", args));
    std::mt19937_64& engine = Resources::randomEngine();
    PolarNormalSource source;
    return cancellableSignal(normal.n, cancel_, [&] {
        return (source.next([&] { return canonical(engine); }) * normal.deviation + normal.mean) *
               normal.amplitude;
    });
}

Signal WaveformGenerator::randomUniform(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "randomUniform", args);
    in.expectCount({1, 2}, 1);
    const int32_t n = in.length(1);
    const double amplitude = args.size() == 2 ? in.amplitude(2) : 1.0;
    std::mt19937_64& engine = Resources::randomEngine();
    // Maps [0, 1] onto [-amplitude, amplitude]: amplitude 0.5 and canonical 0.25 give 1.0 * 0.25 -
    // 0.5 = -0.25.
    return cancellableSignal(n, cancel_, [&] { return (amplitude - -amplitude) * canonical(engine) + -amplitude; });
}

// Sample values are all 0; only the marker carries the pattern, with markerBit set on samples
// where the register's bit 0 is 1.
Signal WaveformGenerator::lfsrGaloisMarker(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "lfsrGaloisMarker", args);
    in.expectCount({4}, 4);
    const int32_t n = in.length(1, "samples");
    const int32_t markerBit = in.count(2, "markerBit");
    if (markerBit != 1 && markerBit != 2) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kValueMustBeOneOrTwo, markerBit, "2 (markerBit)"));
    }
    const auto polynomial = static_cast<uint32_t>(in.count(3, "polynomial"));
    const int32_t initial = in.count(4, "initial");
    // A zero register shifts to zero and never feeds back, so it would give no marker at all.
    if (initial == 0) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kLfsrStartZero, "4 (initial)"));
    }
    // A Galois register shifting right, its output taken from bit 0.
    auto state = static_cast<uint32_t>(initial);
    Signal signal(static_cast<std::size_t>(n));
    forEachCancellablePiece(static_cast<std::size_t>(n), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const bool out = (state & 1u) != 0;
            signal.append(0.0, out ? static_cast<uint8_t>(markerBit) : uint8_t{0});
            // With state 0b101 and polynomial 0b110, bit 0 is 1, so the marker is set and the
            // state becomes 0b010 ^ 0b110 = 0b100.
            state = out ? (state >> 1) ^ polynomial : state >> 1;
        }
    });
    return signal;
}

}  // namespace velora
