// Waves computed from numbers alone: constants, ramp, periodic shapes, sinc,
// chirp and vect. Every one has one channel and marker bytes 0.

#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformArguments.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <cmath>

namespace velora {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// sawtooth and triangle: where in its period a sample lies decides its value.
// `shape` is the share of the period spent rising and falling (1 sawtooth,
// 0.5 triangle); p lies in [0, period).
double periodicShapeSample(double p, double period, double shape, double amplitude)
{
    // rise is the length of each of the two rising stretches, at the start and the end of the
    // period, and fall is the stretch between them. With period 10, the triangle has rise 2.5 and
    // fall 5, and the sawtooth has rise 5 and fall 0.
    const double rise = period * shape * 0.5;
    const double fall = (1.0 - shape) * period;
    // From 0 up to the amplitude at p = rise. For the triangle with period 10, p 1.25 gives 0.5.
    if (rise > p) {
        return (p / rise) * amplitude;
    }
    // From the amplitude down to minus the amplitude. The sawtooth's fall is 0, so it never takes
    // this branch and jumps straight from top to bottom.
    if (rise + fall > p) {
        return (1.0 - (p - rise) / fall) * (amplitude + amplitude) - amplitude;
    }
    // The last rise, from minus the amplitude back toward 0 at the period's end. For the triangle
    // with period 10, p 8.75 gives -0.5.
    return (((p - rise) - fall) / rise) * amplitude - amplitude;
}

// The phase offset as a position within one period. A negative offset is
// brought into the period, so that every sample keeps to the shape.
double phaseInPeriod(double phase, double period)
{
    // The phase in radians is taken as a share of 2π of the period. Phase π with period 10 gives
    // 5. Phase -π/2 gives -2.5, then fmod keeps -2.5, and adding 10 gives 7.5.
    double offset = (phase / kTwoPi) * period;
    if (offset < 0.0) {
        offset = std::fmod(offset, period) + period;
    }
    return offset;
}

}  // namespace

Signal WaveformGenerator::constant(const std::string& function, const std::vector<Value>& args, double value)
{
    const WaveformArguments in(*this, function, args);
    in.expectCount({1}, 1);
    const int32_t n = in.length(1);
    // One channel, with every one of the n samples equal to value.
    return Signal(filledCancellable(static_cast<std::size_t>(n), value), 1u);
}

Signal WaveformGenerator::zeros(const std::vector<Value>& args)
{
    return constant("zeros", args, 0.0);
}

Signal WaveformGenerator::ones(const std::vector<Value>& args)
{
    return constant("ones", args, 1.0);
}

Signal WaveformGenerator::rect(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "rect", args);
    in.expectCount({2}, 2);
    const int32_t n = in.length(1);
    // Unlike zeros and ones, the fill value comes from argument 2.
    const double value = in.amplitude(2, "value");
    return Signal(filledCancellable(static_cast<std::size_t>(n), value), 1u);
}

Signal WaveformGenerator::ramp(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "ramp", args);
    in.expectCount({3}, 3);
    const int32_t n = in.length(1);
    const double start = in.real(2, "start level");
    const double end = in.real(3, "end level");
    // Both levels must lie within -1..1, ends included. The error names the offending argument's
    // position.
    if (start > 1.0 || start < -1.0) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kArgumentOutOfUnitRange, "2", "ramp"), 2);
    }
    if (end > 1.0 || end < -1.0) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kArgumentOutOfUnitRange, "3", "ramp"), 3);
    }
    // With one sample the division by n - 1 would be by zero, so the sample takes the end level.
    if (n == 1) {
        return Signal(std::vector<double>{end}, 1u);
    }
    const double last = static_cast<double>(n - 1);
    // n 5, start -1, end 1 gives -1, -0.5, 0, 0.5 and 1, with both levels reached exactly.
    return sampledSignal(n, [&](int32_t i) { return (static_cast<double>(i) * (end - start)) / last + start; });
}

Signal WaveformGenerator::sinusoid(const std::string& function, const std::vector<Value>& args, bool isCosine)
{
    const WaveformArguments in(*this, function, args);
    in.expectCount({3, 4}, 3);
    // An amplitude given as argument 2 moves the phase and period arguments one position right.
    // Without it the amplitude is 1.
    const int withAmplitude = args.size() == 4 ? 1 : 0;
    const int32_t n = in.length(1);
    const double amplitude = withAmplitude ? in.amplitude(2) : 1.0;
    const double phase = in.real(2 + withAmplitude, "phase offset");
    const double periods = in.real(3 + withAmplitude, "number of periods");
    // Zero periods is allowed and gives a constant sin(phase) or cos(phase), times the amplitude.
    if (periods < 0.0) {
        throw WaveformGeneratorValueException(
            ErrorMessages::format(msg::kArgumentMustBePositive, WaveformArguments::describe(3 + withAmplitude, "number of periods"), function),
            3 + withAmplitude);
    }
    // Sample i sits at angle i·2π·periods/n + phase. With n 4 and one period the angles are 0,
    // π/2, π and 3π/2, so the wave stops one sample short of repeating its start.
    const double step = (periods + periods) * kPi;
    const double count = static_cast<double>(n);
    if (isCosine) {
        return sampledSignal(n, [&](int32_t i) { return std::cos((i * step) / count + phase) * amplitude; });
    }
    return sampledSignal(n, [&](int32_t i) { return std::sin((i * step) / count + phase) * amplitude; });
}

Signal WaveformGenerator::sine(const std::vector<Value>& args)
{
    return sinusoid("sine", args, false);
}

Signal WaveformGenerator::cosine(const std::vector<Value>& args)
{
    return sinusoid("cosine", args, true);
}

Signal WaveformGenerator::periodicShape(const std::string& function, const std::vector<Value>& args, double shape)
{
    const WaveformArguments in(*this, function, args);
    in.expectCount({3, 4}, 3);
    const int withAmplitude = args.size() == 4 ? 1 : 0;
    const int32_t n = in.length(1);
    const double amplitude = withAmplitude ? in.amplitude(2) : 1.0;
    const double phase = in.real(2 + withAmplitude, "phase offset");
    const double periods = in.real(3 + withAmplitude, "number of periods");
    if (periods < 0.0) {
        throw WaveformGeneratorValueException(
            ErrorMessages::format(msg::kArgumentMustBePositive, WaveformArguments::describe(3 + withAmplitude, "number of periods"), function),
            3 + withAmplitude);
    }
    // Zero periods would make the period n / 0 below.
    if (periods == 0.0) {
        // An endless period: every sample stays where the phase offset
        // starts the wave, as sine and cosine do with no periods.
        const double held = periodicShapeSample(phaseInPeriod(phase, 1.0), 1.0, shape, amplitude);
        return Signal(filledCancellable(static_cast<std::size_t>(n), held), 1u);
    }
    // n 100 with 4 periods gives 25 samples per period. Each index is shifted by the offset, then
    // brought back into [0, period) by fmod.
    const double period = static_cast<double>(n) / periods;
    const double offset = phaseInPeriod(phase, period);
    return sampledSignal(n, [&](int32_t i) {
        return periodicShapeSample(std::fmod(i + offset, period), period, shape, amplitude);
    });
}

Signal WaveformGenerator::sawtooth(const std::vector<Value>& args)
{
    return periodicShape("sawtooth", args, 1.0);
}

Signal WaveformGenerator::triangle(const std::vector<Value>& args)
{
    return periodicShape("triangle", args, 0.5);
}

Signal WaveformGenerator::sinc(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "sinc", args);
    in.expectCount({3, 4}, 3);
    const int withAmplitude = args.size() == 4 ? 1 : 0;
    const int32_t n = in.length(1);
    const double amplitude = withAmplitude ? in.amplitude(2) : 1.0;
    const int32_t position = in.count(2 + withAmplitude, "position");
    const double beta = in.real(3 + withAmplitude, "beta");
    // A position beyond the wave only warns, since the samples are still defined and the peak
    // simply falls outside.
    if (position > n) {
        warn(ErrorMessages::format(msg::kArgumentLargerThanLength, WaveformArguments::describe(2 + withAmplitude, "position"), "sinc"));
    }
    // A beta of 0 would make every x zero.
    if (beta == 0.0) {
        throw WaveformGeneratorValueException(
            ErrorMessages::format(msg::kArgumentMustNotBeZero, WaveformArguments::describe(3 + withAmplitude, "beta"), "sinc"),
            3 + withAmplitude);
    }
    const double step = (beta + beta) * kPi;
    const double count = static_cast<double>(n);
    const double centre = static_cast<double>(position);
    return sampledSignal(n, [&](int32_t i) {
        // x = (i - position)·2π·beta/n. With n 100, beta 5 and position 50, i 60 gives x = π, a
        // zero of the sinc, and zeros recur every n/(2·beta) = 10 samples.
        const double x = ((static_cast<double>(i) - centre) * step) / count;
        // x is 0 off the centre only when beta is too small to register:
        // sin(x) / x tends to 1 there.
        return i == position || x == 0.0 ? amplitude : (std::sin(x) / x) * amplitude;
    });
}

Signal WaveformGenerator::chirp(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "chirp", args);
    // Allows 3 to 5 arguments. A 4-argument call reads argument 4 as the initial phase, and only a
    // 5-argument call has an amplitude, at argument 2.
    if (args.size() < 3 || args.size() > 5) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kWaveformFunctionExpectsEitherCount, "chirp", 3, 4, args.size()));
    }
    const int withAmplitude = args.size() == 5 ? 1 : 0;
    const int32_t n = in.length(1);
    const double amplitude = withAmplitude ? in.amplitude(2) : 1.0;
    const double startFrequency = in.real(2 + withAmplitude, "start frequency");
    const double stopFrequency = in.real(3 + withAmplitude, "stop frequency");
    const double phase = args.size() >= 4 ? in.real(4 + withAmplitude, "initial phase") : 0.0;
    // Returns before k divides by n.
    if (n == 0) {
        return Signal(std::size_t{0});
    }
    // The angle is π·k·x² + 2π·start·x + phase. Its rate in cycles per sample is start + k·x,
    // which goes from the start frequency at sample 0 toward the stop frequency at sample n.
    const double k = (stopFrequency - startFrequency) / n;
    const double a = (k * kTwoPi) * 0.5;
    const double w = startFrequency * kTwoPi;
    // Padded with silence to a multiple of 16 samples.
    const int64_t padded = (static_cast<int64_t>(n) + 15) / 16 * 16;
    std::vector<double> data = filledCancellable(static_cast<std::size_t>(padded), 0.0);
    forEachCancellablePiece(static_cast<std::size_t>(n), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const double x = static_cast<double>(i);
            data[i] = std::sin(std::pow(x, 2.0) * a + (w * x + phase)) * amplitude;
        }
    });
    return Signal(std::move(data), 1u);
}

Signal WaveformGenerator::vect(const std::vector<Value>& args)
{
    constexpr std::size_t kDiscouraged = 100;
    const WaveformArguments in(*this, "vect", args);
    // More than 100 values still build the wave, after the warning.
    if (args.size() > kDiscouraged) {
        warn(ErrorMessages::format(msg::kVectDiscouraged, kDiscouraged));
    }
    std::vector<double> data(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Each argument becomes one sample, and errors name its 1-based position. No arguments
        // give an empty one-channel wave.
        data[i] = in.real(static_cast<int>(i + 1), "amplitude");
    }
    return Signal(std::move(data), 1u);
}

}  // namespace velora
