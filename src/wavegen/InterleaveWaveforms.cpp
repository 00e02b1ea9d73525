// Waves side by side: interleaveWaves makes their channels the channels of
// one wave; interleave reads that wave as one channel of alternating samples.
// The play built-ins combine the waves played on several channels this way.

#include "image/WaveformFront.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/SignalFrames.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <algorithm>
#include <limits>

namespace velora {

namespace {

// Collects what the waves contribute before any sample is built: markerBits grows by one entry per
// result channel, so its size is the result's channel count, and allReserveOnly stays true only
// while every wave read so far is reserve-only.
struct InterleavedWaves {
    std::vector<std::shared_ptr<WaveformFront>> waves;
    std::vector<uint8_t> markerBits;  // one entry per channel of every wave
    uint64_t length = 0;              // the target length
    bool allReserveOnly = true;
};

}  // namespace

// Waves without channels add no channel to the result here, because emptyKeepsChannel is false.
Signal WaveformGenerator::interleaveWaves(const std::vector<Value>& args)
{
    return interleaveChannels(args, false);
}

// The folded result keeps the frame-major order, so two stereo waves of 3 frames give one channel
// of 12 samples, L1 R1 L2 R2 of the first wave then of the second, frame by frame.
Signal WaveformGenerator::interleave(const std::vector<Value>& args)
{
    return foldToOneChannel(interleaveWaves(args));
}

// Played waves keep one silent channel even when empty, so each played channel holds its slot in
// the result; toOne then folds that into a single channel.
Signal WaveformGenerator::interleavePlayed(const std::vector<Value>& args, bool toOne)
{
    Signal played = interleaveChannels(args, true);
    return toOne ? foldToOneChannel(std::move(played)) : played;
}

Signal WaveformGenerator::interleaveChannels(const std::vector<Value>& args, bool emptyKeepsChannel)
{
    // A trailing integer is a minimum length rather than a wave, so ("a", "b", 100) has two waves
    // and needs three arguments in all.
    if (args.size() < 2) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kFunctionExpectsAtLeastArguments, "interleave", 2, args.size()));
    }
    std::size_t waveCount = args.size();
    int64_t minimumLength = 0;
    if (args.back().type() == ValueType::eINT) {
        minimumLength = args.back().toInt();
        waveCount -= 1;
        if (waveCount < 2) {
            throw WaveformGeneratorException(ErrorMessages::format(msg::kFunctionExpectsAtLeastArguments, "interleave", 3, args.size()));
        }
    }
    InterleavedWaves in;
    uint64_t longest = 0;
    for (std::size_t i = 0; i < waveCount; ++i) {
        if (args[i].type() != ValueType::eSTRING) {
            throw WaveformGeneratorException(ErrorMessages::format(msg::kExpectsOnlyWaveforms, "interleave"));
        }
        auto wave = resolveWave(args[i].toString(), static_cast<int64_t>(i + 1), "interleave");
        const Signal& signal = wave->signal;
        // A wave with channels appends its own marker bits; a wave with none adds a zero entry
        // only when it must keep a channel.
        in.allReserveOnly = in.allReserveOnly && signal.reserveOnly;
        in.markerBits.insert(in.markerBits.end(), signal.markerBits.begin(), signal.markerBits.end());
        if (signal.channels == 0 && emptyKeepsChannel) {
            in.markerBits.push_back(0);
        }
        // Only waves with channels set the longest length; an empty wave's length is ignored.
        if (signal.channels >= 1) {
            longest = std::max(longest, signal.length);
        }
        in.waves.push_back(std::move(wave));
    }
    // A minimum of zero or below is ignored: longest 80 with minimum 100 gives 100, with minimum
    // -5 gives 80.
    in.length = std::max<uint64_t>(longest, minimumLength > 0 ? static_cast<uint64_t>(minimumLength) : 0);
    const bool padded = std::any_of(in.waves.begin(), in.waves.end(),
                                    [&](const auto& wave) { return wave->signal.length < in.length; });
    if (padded) {
        warn(ErrorMessages::text(msg::kWaveLengthsDiffer));
    }
    const std::size_t channels = in.markerBits.size();
    // The count must fit the 16-bit channel field of a waveform.
    if (channels > std::numeric_limits<uint16_t>::max()) {
        throw WaveformGeneratorException("the result of interleave would have " + std::to_string(channels) +
                                         " channels, more than the " +
                                         std::to_string(std::numeric_limits<uint16_t>::max()) +
                                         " a waveform can hold");
    }
    // Checked before anything is reserved, so an oversized result fails without allocating.
    checkResultSize("interleave", channels, in.length);
    // With only placeholders there are no samples to copy, just the length and the marker bits.
    if (in.allReserveOnly) {
        return Signal(in.length, std::move(in.markerBits), ReserveOnly{});
    }

    // The marker vector is built only when some wave has markers, and it stays empty otherwise.
    const bool marked = std::any_of(in.waves.begin(), in.waves.end(),
                                    [](const auto& wave) { return wave->signal.hasMarkers(); });
    std::vector<double> data;
    std::vector<uint8_t> marker;
    data.reserve(channels * in.length);
    if (marked) {
        marker.reserve(channels * in.length);
    }
    std::vector<uint64_t> frames;
    std::vector<std::size_t> waveChannels;  // the result's channels per wave
    for (const auto& wave : in.waves) {
        // frames holds each wave's whole readable frames, so a wave whose data is shorter than its
        // length is padded rather than read past its end.
        wave->signal.resizeToLength();
        frames.push_back(readableFrames(wave->signal));
        // An empty wave kept as a channel gets width 1 and 0 readable frames, so every frame of it
        // is a zero sample.
        waveChannels.push_back(std::max<std::size_t>(wave->signal.channels, emptyKeepsChannel ? 1 : 0));
    }
    // Pieces of fewer frames when a frame has many channels.
    const std::size_t framesPerPiece = std::max<std::size_t>(1, kCancelPiece / std::max<std::size_t>(1, channels));
    // Each frame is written wave by wave in argument order, and each wave's channels are copied in
    // their own order; frames past a wave's end are zeros with zero markers.
    forEachCancellablePiece(in.length, [&](std::size_t begin, std::size_t end) {
        for (uint64_t f = begin; f < end; ++f) {
            for (std::size_t w = 0; w < in.waves.size(); ++w) {
                const Signal& signal = in.waves[w]->signal;
                const std::size_t ch = waveChannels[w];
                if (f < frames[w]) {
                    // f * ch is the first sample of frame f in that wave's interleaved data: with
                    // 2 channels, frame 3 starts at sample 6.
                    const auto first = static_cast<std::ptrdiff_t>(f * ch);
                    data.insert(data.end(), signal.data.begin() + first, signal.data.begin() + first + ch);
                    if (marked) {
                        signal.appendMarkers(marker, f * ch, (f + 1) * ch);
                    }
                } else {
                    data.insert(data.end(), ch, 0.0);
                    if (marked) {
                        marker.insert(marker.end(), ch, 0);
                    }
                }
            }
        }
    }, framesPerPiece);
    // The recorded marker bytes are ORed into the bits gathered from the waves, one entry per
    // result channel.
    std::vector<uint8_t> markerBits = std::move(in.markerBits);
    markChannels(markerBits, marker);
    return Signal(std::move(data), std::move(marker), std::move(markerBits));
}

// One channel that alternates between the channels of a wave; its marker
// bits are those of every channel together.
Signal WaveformGenerator::foldToOneChannel(Signal waves)
{
    // Folding ORs every channel's bits into one, so channels marked 1 and 2 give 3; the data is
    // already interleaved and is reused as it is.
    uint8_t markerBits = 0;
    for (const uint8_t bits : waves.markerBits) {
        markerBits |= bits;
    }
    const uint64_t samples = static_cast<uint64_t>(waves.channels) * waves.length;
    if (waves.reserveOnly) {
        return Signal(samples, std::vector<uint8_t>{markerBits}, ReserveOnly{});
    }
    return Signal(std::move(waves.data), std::move(waves.marker), std::vector<uint8_t>{markerBits});
}

}  // namespace velora
