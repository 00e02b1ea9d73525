// Pulses (gauss, drag, rrc) and windows (blackman, hamming, hann), each
// computed sample by sample from a closed formula.

#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformArguments.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <cmath>

namespace velora {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;

// The shape shared by gauss and drag: length, optional amplitude, position
// and sigma.
struct PulseArguments {
    int32_t n;
    double amplitude;
    double position;
    double sigma;
};

PulseArguments readPulse(const WaveformGenerator& generator, const WaveformArguments& in)
{
    in.expectCount({3, 4}, 3);
    const int withAmplitude = in.size() == 4 ? 1 : 0;
    PulseArguments pulse{};
    pulse.n = in.length(1);
    pulse.amplitude = withAmplitude ? in.amplitude(2) : 1.0;
    pulse.position = in.real(2 + withAmplitude, "position");
    pulse.sigma = in.real(3 + withAmplitude, "sigma");
    if (pulse.position > static_cast<double>(pulse.n)) {
        generator.warn(
            ErrorMessages::format(msg::kArgumentLargerThanLength, WaveformArguments::describe(2 + withAmplitude, "position"), in.function()));
    }
    if (pulse.sigma == 0.0) {
        throw WaveformGeneratorException(
            ErrorMessages::format(msg::kArgumentMustNotBeZero, WaveformArguments::describe(3 + withAmplitude, "sigma"), in.function()));
    }
    return pulse;
}

// -d² / (2σ²), where a distance of 0 gives 0 even when σ² is too small to
// register (the pulse's peak, not 0/0).
double gaussExponent(double distance, double sigmaSquared)
{
    const double distanceSquared = std::pow(distance, 2.0);
    return distanceSquared == 0.0 ? 0.0 : -distanceSquared / (sigmaSquared + sigmaSquared);
}

// i × angle / D, the window's phase at sample i. A window of one sample has
// D = 0; its only sample is the window's edge, as for every other length.
double windowAngle(int32_t i, double angle, double last)
{
    return last == 0.0 ? 0.0 : (i * angle) / last;
}

// The root-raised-cosine impulse response at t (in symbol periods).
double rootRaisedCosine(double t, double beta)
{
    const double fourBeta = beta * 4.0;
    const double tPi = t * kPi;
    if (t == 0.0 || tPi == 0.0) {
        return (beta * 4.0) / kPi + (1.0 - beta);
    }
    const double singular = 1.0 - std::pow(fourBeta * t, 2.0);
    // At ±1/(4β) the general form is 0/0; rounding can miss the exact
    // comparison, so a vanishing denominator takes the limit too.
    if (t == 1.0 / fourBeta || t == -1.0 / fourBeta || singular == 0.0) {
        const double x = kPi / fourBeta;
        return (std::sin(x) * 1.6366197723675815 + std::cos(x) * 0.3633802276324186) * (beta / std::sqrt(2.0));
    }
    return (std::cos((1.0 + beta) * tPi) * (fourBeta * t) + std::sin((1.0 - beta) * tPi)) / (singular * tPi);
}

}  // namespace

Signal WaveformGenerator::gauss(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "gauss", args);
    const PulseArguments pulse = readPulse(*this, in);
    const double sigmaSquared = std::pow(pulse.sigma, 2.0);
    return sampledSignal(pulse.n, [&](int32_t i) {
        return pulse.amplitude * std::exp(gaussExponent(i - pulse.position, sigmaSquared));
    });
}

Signal WaveformGenerator::drag(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "drag", args);
    const PulseArguments pulse = readPulse(*this, in);
    const double sigmaSquared = std::pow(pulse.sigma, 2.0);
    // Scaled so that the extremes at position ± sigma reach ± amplitude.
    const double scaled = pulse.amplitude / (std::exp(-0.5) / pulse.sigma);
    const bool numbers = !std::isnan(pulse.amplitude) && !std::isnan(pulse.position) && !std::isnan(pulse.sigma);
    return sampledSignal(pulse.n, [&](int32_t i) {
        const double distance = pulse.position - i;
        const double sample =
            std::exp(gaussExponent(distance, sigmaSquared)) * ((distance / sigmaSquared) * scaled);
        // From numbers, a not-a-number here is 0 × ∞ or 0/0 where sigma is
        // too small or too large to register; the pulse tends to 0 there.
        return numbers && std::isnan(sample) ? 0.0 : sample;
    });
}

Signal WaveformGenerator::blackman(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "blackman", args);
    in.expectCount({2, 3}, 2);
    const int withAmplitude = args.size() == 3 ? 1 : 0;
    const int32_t n = in.length(1);
    const double amplitude = withAmplitude ? in.amplitude(2) : 1.0;
    const double alpha = in.real(2 + withAmplitude, "alpha");
    const double last = static_cast<double>(n) - 1.0;
    return sampledSignal(n, [&](int32_t i) {
        return ((1.0 - alpha) * 0.5 - std::cos(windowAngle(i, kTwoPi, last)) * 0.5 +
                std::cos(windowAngle(i, kFourPi, last)) * (alpha * 0.5)) *
               amplitude;
    });
}

Signal WaveformGenerator::hamming(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "hamming", args);
    in.expectCount({1, 2}, 1);
    const int32_t n = in.length(1);
    const double amplitude = args.size() == 2 ? in.amplitude(2) : 1.0;
    const double last = static_cast<double>(n) - 1.0;
    return sampledSignal(n, [&](int32_t i) {
        return (0.54 - std::cos(windowAngle(i, kTwoPi, last)) * 0.45999999999999996) * amplitude;
    });
}

Signal WaveformGenerator::hann(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "hann", args);
    in.expectCount({1, 2}, 1);
    const int32_t n = in.length(1);
    const double amplitude = args.size() == 2 ? in.amplitude(2) : 1.0;
    const double last = static_cast<double>(n) - 1.0;
    return sampledSignal(n, [&](int32_t i) {
        return (1.0 - std::cos(windowAngle(i, kTwoPi, last))) * (amplitude * 0.5);
    });
}

Signal WaveformGenerator::rrc(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "rrc", args);
    in.expectCount({3, 4, 5}, 3);
    const int withAmplitude = args.size() >= 4 ? 1 : 0;
    const int32_t n = in.length(1);
    const double amplitude = withAmplitude ? in.amplitude(2) : 1.0;
    const double position = in.real(2 + withAmplitude, "position");
    const double beta = in.real(3 + withAmplitude, "beta");
    const double width = args.size() == 5 ? in.real(5, "width") : 1.0;
    if (position > static_cast<double>(n)) {
        warn(ErrorMessages::format(msg::kArgumentLargerThanLength, WaveformArguments::describe(2 + withAmplitude, "position"), "rrc"));
    }
    return sampledSignal(n, [&](int32_t i) { return amplitude * rootRaisedCosine((i - position) * width, beta); });
}

}  // namespace velora
