// Frames of one wave taken in another order or number: cut, flip, circshift
// and grow. A frame keeps its channel order and every sample its marker byte.

#include "image/WaveformFront.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/SignalFrames.hpp"
#include "wavegen/WaveformArguments.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <algorithm>

namespace velora {

namespace {

std::ptrdiff_t offset(uint64_t samples)
{
    return static_cast<std::ptrdiff_t>(samples);
}

}  // namespace

Signal WaveformGenerator::cut(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "cut", args);
    in.expectCount({3}, 3);
    const auto wave = getWaveArg(args[0], "1 (wave)", 1, "cut");
    const int32_t from = in.count(2, "from");
    const int32_t to = in.count(3, "to");
    const Signal& signal = wave->signal;
    if (static_cast<uint64_t>(from) >= signal.length) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kArgumentGreaterThanLength, "2 (from)", "cut"), 2);
    }
    if (static_cast<uint64_t>(to) >= signal.length) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kArgumentGreaterThanLength, "3 (to)", "cut"), 3);
    }
    if (from == to) {
        // No frames and no channels: the empty wave, which keeps only
        // whether the input merely reserves memory.
        Signal empty;
        empty.reserveOnly = signal.reserveOnly;
        return empty;
    }
    const uint64_t first = std::min(from, to);
    const uint64_t frames = static_cast<uint64_t>(std::max(from, to)) - first + 1;
    if (signal.reserveOnly) {
        return Signal(frames, signal.markerBits, ReserveOnly{});
    }
    const uint64_t ch = signal.channels;
    const uint64_t end = std::min<uint64_t>((first + frames) * ch, signal.data.size());
    const uint64_t begin = std::min(first * ch, end);
    Signal part(copiedCancellable(signal.data.begin() + offset(begin), signal.data.begin() + offset(end)),
                signal.markerRange(begin, end), signal.markerBits);
    return to < from ? reverseSignal(part) : part;
}

Signal WaveformGenerator::flip(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "flip", args);
    in.expectCount({1}, 1);
    return reverseSignal(getWaveArg(args[0], "1 (waveform)", 1, "flip")->signal);
}

// The whole frames from the last to the first; a signal without channels has
// no frames and comes back as it is.
Signal WaveformGenerator::reverseSignal(const Signal& signal)
{
    if (signal.reserveOnly || signal.channels == 0) {
        return signal;
    }
    const std::size_t ch = signal.channels;
    const std::size_t frames = signal.data.size() / ch;
    std::vector<double> data;
    std::vector<uint8_t> marker;
    data.reserve(frames * ch);
    if (signal.hasMarkers()) {
        marker.reserve(frames * ch);
    }
    forEachCancellablePiece(frames, [&](std::size_t begin, std::size_t end) {
        for (std::size_t f = frames - begin; f-- > frames - end;) {
            const auto first = offset(f * ch);
            const auto last = offset((f + 1) * ch);
            data.insert(data.end(), signal.data.begin() + first, signal.data.begin() + last);
            if (signal.hasMarkers()) {
                signal.appendMarkers(marker, f * ch, (f + 1) * ch);
            }
        }
    });
    return Signal(std::move(data), std::move(marker), signal.markerBits);
}

// Frame k of the result is frame (k + n) mod length: circshift(w, 1) moves
// the first frame to the end. A wave without samples has nothing to rotate.
Signal WaveformGenerator::circshift(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "circshift", args);
    in.expectCount({2}, 2);
    const auto wave = getWaveArg(args[0], "1 (wave)", 1, "circshift");
    const int32_t n = in.count(2, "n");
    const Signal& signal = wave->signal;
    if (signal.reserveOnly || signal.data.empty()) {
        return signal;
    }
    // Taken in 64 bits, channels × n cannot wrap; the rotation is the same.
    const std::size_t samples = signal.data.size();
    const auto shift = offset((static_cast<uint64_t>(signal.channels) * static_cast<uint64_t>(n)) % samples);
    std::vector<double> data = copiedCancellable(signal.data.begin() + shift, signal.data.end());
    appendCancellable(data, signal.data.begin(), signal.data.begin() + shift);
    std::vector<uint8_t> marker = signal.markerRange(static_cast<std::size_t>(shift), samples);
    if (signal.hasMarkers()) {
        signal.appendMarkers(marker, 0, static_cast<std::size_t>(shift));
    }
    return Signal(std::move(data), std::move(marker), signal.markerBits);
}

// Cuts the wave to `length` frames or fills it up with zero frames. The play
// built-ins grow only waves that are too short, hence the warning.
Signal WaveformGenerator::grow(const std::vector<Value>& args)
{
    if (args.size() < 2) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kFunctionExpectsAtLeastArguments, "grow", 2, args.size()));
    }
    if (args[0].type() != ValueType::eSTRING) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kExpectsStringOrWaveFirst, "grow"));
    }
    if (args[1].type() != ValueType::eINT) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kExpectsConstSecond, "grow"));
    }
    const auto wave = resolveWave(args[0].toString(), 1, "grow");
    warn(ErrorMessages::text(msg::kWaveLengthsDiffer));
    const int32_t length = args[1].toInt();
    if (length < 0) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kArgumentMustBePositive, "2 (length)", "grow"), 2);
    }
    Signal& signal = wave->signal;
    checkResultSize("grow", signal.channels, static_cast<uint64_t>(length));
    if (signal.reserveOnly) {
        return Signal(static_cast<std::size_t>(length), signal.markerBits, ReserveOnly{});
    }
    const std::size_t total = static_cast<std::size_t>(length) * signal.channels;
    const std::size_t kept = std::min<std::size_t>(total, readableFrames(signal) * signal.channels);
    std::vector<double> data;
    data.reserve(total);
    appendCancellable(data, signal.data.begin(), signal.data.begin() + offset(kept));
    appendCancellable(data, total - kept, 0.0);
    std::vector<uint8_t> marker = signal.markerRange(0, kept);
    if (!marker.empty()) {
        appendCancellable<uint8_t>(marker, total - kept, 0);
    }
    std::vector<uint8_t> markerBits = signal.markerBits;
    markChannels(markerBits, marker);
    return Signal(std::move(data), std::move(marker), std::move(markerBits));
}

}  // namespace velora
