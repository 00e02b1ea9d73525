// join: waves one after the other, optionally with frames that move from the
// end of one wave to the start of the next.

#include "image/WaveformFront.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/SignalFrames.hpp"
#include "wavegen/WaveformArguments.hpp"
#include "wavegen/WaveformGenerator.hpp"

namespace velora {

namespace {

struct JoinedWaves {
    std::vector<std::shared_ptr<WaveformFront>> waves;
    std::vector<uint8_t> markerBits;
    uint16_t channels = 0;  // 0: not known yet
    uint64_t totalLength = 0;
    bool allReserveOnly = true;
    int32_t interpolation = 0;
};

// The expected channel count comes from the first wave, or from the second
// when the first had none; it is checked against every wave once known.
void takeChannels(JoinedWaves& in, const WaveformFront& wave, int64_t position)
{
    const uint16_t channels = wave.getChannels();
    if (in.waves.empty() || (in.waves.size() == 1 && in.channels == 0)) {
        in.channels = channels;
        in.markerBits.assign(channels, 0);
    } else if (in.channels != 0 && channels != in.channels) {
        throw WaveformGeneratorValueException(
            ErrorMessages::format(msg::kInconsistentChannelsInCommand, "join", wave.name, channels, in.channels), position);
    }
}

// The frame that starts at sample `first`, when the samples hold all of it.
bool frameAt(const Signal& signal, std::size_t first, std::size_t channels, std::vector<double>& frame,
             std::vector<uint8_t>& frameMarker)
{
    if (channels == 0 || first + channels > signal.data.size()) {
        return false;
    }
    frame.assign(signal.data.begin() + static_cast<std::ptrdiff_t>(first),
                 signal.data.begin() + static_cast<std::ptrdiff_t>(first + channels));
    frameMarker.clear();
    signal.appendMarkers(frameMarker, first, first + channels);
    return true;
}

}  // namespace

Signal WaveformGenerator::join(const std::vector<Value>& args)
{
    if (args.size() < 2) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kFunctionExpectsAtLeastArguments, "join", 2, args.size()));
    }
    JoinedWaves in;
    std::size_t i = 0;
    for (; i < args.size() && args[i].type() == ValueType::eSTRING; ++i) {
        const auto position = static_cast<int64_t>(i + 1);
        auto wave = resolveWave(args[i].toString(), position, "join");
        takeChannels(in, *wave, position);
        for (std::size_t c = 0; c < in.markerBits.size() && c < wave->signal.markerBits.size(); ++c) {
            in.markerBits[c] |= wave->signal.markerBits[c];
        }
        in.totalLength += wave->signal.length;
        in.allReserveOnly = in.allReserveOnly && wave->signal.reserveOnly;
        in.waves.push_back(std::move(wave));
    }
    if (i < args.size()) {
        if (in.waves.size() < 2) {
            throw WaveformGeneratorException(ErrorMessages::text(msg::kJoinExpectsTwoWaveforms));
        }
        const auto position = static_cast<int>(i + 1);
        in.interpolation = getNonNegativeIntArg(args[i], WaveformArguments::describe(position, "interpolation length"),
                                                position, "join");
    }
    const uint64_t frames =
        in.totalLength + (in.waves.size() - 1) * static_cast<uint64_t>(in.interpolation);
    checkResultSize("join", in.channels, frames);
    if (in.allReserveOnly) {
        return Signal(frames, std::move(in.markerBits), ReserveOnly{});
    }

    const std::size_t channels = in.channels;
    // Transitions only OR the markers of the waves they join: without any
    // in the waves, the result has none either.
    const bool marked = std::any_of(in.waves.begin(), in.waves.end(),
                                    [](const auto& wave) { return wave->signal.hasMarkers(); });
    Signal joined;
    std::vector<double>& data = joined.data;
    std::vector<uint8_t>& marker = joined.marker;
    data.reserve(frames * channels);
    if (marked) {
        marker.reserve(frames * channels);
    }
    std::vector<double> previous, next;
    std::vector<uint8_t> previousMarker, nextMarker;
    for (std::size_t k = 0; k < in.waves.size(); ++k) {
        Signal& signal = in.waves[k]->signal;
        if (signal.length != 0) {
            signal.resizeToLength();
            appendCancellable(data, signal.data.begin(), signal.data.end());
            if (marked) {
                signal.appendMarkers(marker, 0, signal.data.size());
            }
        }
        if (in.interpolation == 0 || k + 1 == in.waves.size()) {
            continue;
        }
        Signal& following = in.waves[k + 1]->signal;
        following.resizeToLength();
        const bool hasPrevious =
            data.size() >= channels && frameAt(joined, data.size() - channels, channels, previous, previousMarker);
        const bool hasNext = frameAt(following, 0, channels, next, nextMarker);
        // Next to a wave without frames the transition holds the level of the
        // wave that has one; with neither it is silent.
        if (!hasPrevious) {
            previous = hasNext ? next : std::vector<double>(channels, 0.0);
            previousMarker = hasNext ? nextMarker : std::vector<uint8_t>(channels, 0);
        }
        if (!hasNext) {
            next = previous;
            nextMarker = previousMarker;
        }
        const Signal transition = interpolateFrames(in.interpolation, previous, previousMarker, next, nextMarker);
        appendCancellable(data, transition.data.begin(), transition.data.end());
        if (marked) {
            transition.appendMarkers(marker, 0, transition.data.size());
        }
    }
    std::vector<uint8_t> markerBits = std::move(in.markerBits);
    markChannels(markerBits, marker);
    return Signal(std::move(data), std::move(marker), std::move(markerBits));
}

// Frame i of l lies i/l of the way from `previous` to `next`, so the last one
// equals `next`; each channel's marker is the two markers ORed.
Signal WaveformGenerator::interpolateFrames(int32_t frames, const std::vector<double>& previous,
                                            const std::vector<uint8_t>& previousMarker,
                                            const std::vector<double>& next, const std::vector<uint8_t>& nextMarker)
{
    const std::size_t channels = previous.size();
    Signal result(static_cast<std::size_t>(frames), std::vector<uint8_t>(channels, 0));
    const auto l = static_cast<double>(frames);
    const std::size_t framesPerPiece = std::max<std::size_t>(1, kCancelPiece / std::max<std::size_t>(1, channels));
    forEachCancellablePiece(static_cast<std::size_t>(frames), [&](std::size_t begin, std::size_t end) {
        for (auto i = static_cast<int32_t>(begin + 1); i <= static_cast<int32_t>(end); ++i) {
            for (std::size_t c = 0; c < channels; ++c) {
                result.append(((next[c] - previous[c]) * static_cast<double>(i)) / l + previous[c],
                              static_cast<uint8_t>(previousMarker[c] | nextMarker[c]));
            }
        }
    }, framesPerPiece);
    return result;
}

}  // namespace velora
