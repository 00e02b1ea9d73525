// Sample-by-sample arithmetic on waves: add, multiply and scale. Sums and
// products are stored as computed; leaving -1.0..1.0 only gives a warning,
// since limiting happens when samples are packed for the device.

#include "image/WaveformFront.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformArguments.hpp"
#include "wavegen/SignalFrames.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <algorithm>

namespace velora {

namespace {

// The waves of add or multiply: all of one channel count.
struct SameShapeWaves {
    std::vector<std::shared_ptr<WaveformFront>> waves;
    std::vector<uint8_t> markerBits;  // every wave's marker bits ORed together
    uint16_t channels = 0;
    uint64_t maxLength = 0;
    bool allReserveOnly = true;
};

SameShapeWaves collectSameShape(const WaveformGenerator& generator, const std::string& function,
                                const std::vector<Value>& args)
{
    if (args.size() < 2) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kFunctionExpectsAtLeastArguments, function, 2, args.size()));
    }
    SameShapeWaves in;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].type() != ValueType::eSTRING) {
            throw WaveformGeneratorException(ErrorMessages::format(msg::kExpectsOnlyWaveforms, function));
        }
        const auto position = static_cast<int64_t>(i + 1);
        auto wave = generator.resolveWave(args[i].toString(), position, function);
        const Signal& signal = wave->signal;
        in.maxLength = std::max(in.maxLength, signal.length);
        if (in.waves.empty()) {
            in.channels = wave->getChannels();
            in.markerBits.assign(in.channels, 0);
        } else if (wave->getChannels() != in.channels) {
            throw WaveformGeneratorValueException(ErrorMessages::format(msg::kInconsistentChannelsInCommand, function, wave->name,
                                                                        wave->getChannels(), in.channels),
                                                  position);
        }
        for (std::size_t c = 0; c < in.markerBits.size() && c < signal.markerBits.size(); ++c) {
            in.markerBits[c] |= signal.markerBits[c];
        }
        in.allReserveOnly = in.allReserveOnly && signal.reserveOnly;
        in.waves.push_back(std::move(wave));
    }
    return in;
}

// Without a branch, so that the sample loops vectorise.
bool outOfUnitRange(double value)
{
    return (value > 1.0) | (value < -1.0);
}

// Samples of a wave that take part; a reserve-only one gets its zeros first.
std::size_t readableSamples(Signal& signal)
{
    signal.resizeToLength();
    return signal.data.size();
}

struct Combined {
    std::vector<double> data;
    std::vector<uint8_t> marker;
    bool overrange = false;  // some partial result left -1.0..1.0
};

// Folds the waves' samples into one, each sample starting from `first` and
// taking the waves in argument order; a sample that a wave lacks is either
// left as it is or set to zero. Samples and marker bytes go in loops of
// their own, since a byte store could alias a sample and hold the sample
// loop back.
// Without `marked` every marker byte of the result is known to be 0 and none
// are combined.
template <typename ValueStep, typename MarkerStep>
Combined combineSamples(const SameShapeWaves& in, double first, uint8_t firstMarker, bool zeroWhereLacking,
                        bool marked, ValueStep valueStep, MarkerStep markerStep)
{
    const std::size_t total = static_cast<std::size_t>(in.channels) * in.maxLength;
    Combined out{filledCancellable(total, first), marked ? filledCancellable(total, firstMarker) : std::vector<uint8_t>()};
    double* values = out.data.data();
    uint8_t* markers = out.marker.data();
    bool overrange = false;
    for (const auto& wave : in.waves) {
        const std::size_t n = std::min(total, readableSamples(wave->signal));
        const double* samples = wave->signal.data.data();
        const uint8_t* bytes = wave->signal.marker.data();
        const std::size_t listed = marked ? std::min(n, wave->signal.marker.size()) : 0;
        forEachCancellablePiece(n, [&](std::size_t begin, std::size_t end) {
            for (std::size_t j = begin; j < end; ++j) {
                values[j] = valueStep(values[j], samples[j]);
                overrange |= outOfUnitRange(values[j]);
            }
            if (!marked) {
                return;
            }
            for (std::size_t j = begin; j < std::min(end, listed); ++j) {
                markers[j] = markerStep(markers[j], bytes[j]);
            }
            for (std::size_t j = std::max(begin, listed); j < end; ++j) {
                markers[j] = markerStep(markers[j], uint8_t{0});
            }
        });
        if (zeroWhereLacking) {
            forEachCancellablePiece(total - n, [&](std::size_t begin, std::size_t end) {
                std::fill(values + n + begin, values + n + end, 0.0);
                if (marked) {
                    std::fill(markers + n + begin, markers + n + end, uint8_t{0});
                }
            });
        }
    }
    out.overrange = overrange;
    return out;
}

}  // namespace

// A wave shorter than the longest contributes nothing to the frames it lacks.
Signal WaveformGenerator::add(const std::vector<Value>& args)
{
    SameShapeWaves in = collectSameShape(*this, "add", args);
    if (in.allReserveOnly) {
        return Signal(in.maxLength, std::move(in.markerBits), ReserveOnly{});
    }
    // An OR of bytes that are all 0 gives 0.
    const bool marked =
        std::any_of(in.waves.begin(), in.waves.end(), [](const auto& wave) { return wave->signal.hasMarkers(); });
    Combined sum = combineSamples(
        in, 0.0, 0, false, marked, [](double value, double sample) { return value + sample; },
        [](uint8_t marker, uint8_t bits) { return static_cast<uint8_t>(marker | bits); });
    if (sum.overrange) {
        warn(ErrorMessages::format(msg::kAmplitudeLimited, "add"));
    }
    markChannels(in.markerBits, sum.marker);
    return Signal(std::move(sum.data), std::move(sum.marker), std::move(in.markerBits));
}

// A frame that any wave lacks is 0 with marker 0; the following waves still
// multiply that 0. Marker bytes combine bit by bit: a line is set only where
// every wave sets it.
Signal WaveformGenerator::multiply(const std::vector<Value>& args)
{
    SameShapeWaves in = collectSameShape(*this, "multiply", args);
    if (in.allReserveOnly) {
        return Signal(in.maxLength, std::move(in.markerBits), ReserveOnly{});
    }
    // An AND with a wave whose bytes are all 0 gives 0.
    const bool marked =
        std::all_of(in.waves.begin(), in.waves.end(), [](const auto& wave) { return wave->signal.hasMarkers(); });
    Combined product = combineSamples(
        in, 1.0, 0xFF, true, marked, [](double value, double sample) { return value * sample; },
        [](uint8_t marker, uint8_t bits) { return static_cast<uint8_t>(marker & bits); });
    if (product.overrange) {
        warn(ErrorMessages::format(msg::kAmplitudeLimited, "multiply"));
    }
    markChannels(in.markerBits, product.marker);
    return Signal(std::move(product.data), std::move(product.marker), std::move(in.markerBits));
}

Signal WaveformGenerator::scale(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "scale", args);
    in.expectCount({2}, 2);
    const auto wave = getWaveArg(args[0], "1 (wave)", 1, "scale");
    const double factor = getDoubleArg(args[1], "2 (factor)", "scale");
    const Signal& signal = wave->signal;
    std::vector<uint8_t> markerBits = signal.markerBits;
    if (signal.reserveOnly) {
        return Signal(signal.length, std::move(markerBits), ReserveOnly{});
    }
    const std::size_t n = std::min(static_cast<std::size_t>(signal.channels) * signal.length, signal.data.size());
    std::vector<double> data;
    data.reserve(n);
    bool overrange = false;
    forEachCancellablePiece(n, [&](std::size_t begin, std::size_t end) {
        data.resize(end);
        for (std::size_t i = begin; i < end; ++i) {
            data[i] = factor * signal.data[i];
            overrange |= outOfUnitRange(data[i]);
        }
    });
    if (overrange) {
        warn(ErrorMessages::format(msg::kAmplitudeLimited, "scale"));
    }
    std::vector<uint8_t> marker = signal.markerRange(0, n);
    markChannels(markerBits, marker);
    return Signal(std::move(data), std::move(marker), std::move(markerBits));
}

}  // namespace velora
