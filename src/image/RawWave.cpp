/*
 * Packs a Signal's samples into 16-bit wave-memory words for a device's sample format. Brenlo
 * waves always use a 14-bit sample with two marker bits. Dastro16 waves choose 16, 15 or 14 sample
 * bits from the marker bits the channels use. A reserve-only signal gets a placeholder that makes
 * its zero bytes only when they are read.
 */
#include "image/RawWave.hpp"

#include "image/SamplePacking.hpp"
#include "image/Signal.hpp"
#include "support/CancelScope.hpp"

namespace velora {

namespace {

// The OR over every channel of the marker bits the image can carry.
uint8_t markersInUse(const Signal& signal)
{
    uint8_t used = 0;
    for (const uint8_t bits : signal.markerBits) {
        // Only bits 0 and 1 fit in a word. A result of 2 (bit 1 alone) still takes the 14 + 2
        // packing, since 15 + 1 would keep only bit 0.
        used |= bits & 3u;
    }
    return used;
}

template <typename Pack>
std::vector<uint16_t> packWords(const Signal& signal, Pack pack)
{
    const std::size_t count = signal.data.size();
    // Marker bytes past the signal's list (all of them when it has none) are 0.
    const std::size_t marked = std::min(count, signal.marker.size());
    std::vector<uint16_t> words;
    words.reserve(count);
    const double* samples = signal.data.data();
    const uint8_t* markers = signal.marker.data();
    forEachCancellablePiece(count, [&](std::size_t begin, std::size_t end) {
        // The vector grows one piece at a time, so memory is touched only between cancellation
        // checks. Indices below `marked` use their marker byte and the rest use 0.
        words.resize(end);
        const std::size_t markedEnd = std::min(end, marked);
        for (std::size_t i = begin; i < markedEnd; ++i) {
            words[i] = pack(samples[i], markers[i]);
        }
        for (std::size_t i = std::max(begin, marked); i < end; ++i) {
            words[i] = pack(samples[i], 0);
        }
    });
    return words;
}

}  // namespace

RawWaveBrenlo::RawWaveBrenlo(const Signal& signal)
{
    words_ = packWords(signal, packSample14Marker2);
}

RawWaveDastro16::RawWaveDastro16(const Signal& signal)
{
    switch (markersInUse(signal)) {
    case 0:
        words_ = packWords(signal, [](double x, uint8_t) { return packSample16(x); });
        break;
    case 1:
        words_ = packWords(signal, packSample15Marker1);
        break;
    default:
        words_ = packWords(signal, packSample14Marker2);
        break;
    }
}

const uint8_t* RawWavePlaceHolder::data() const
{
    // The zeros are made on the first call and kept in the mutable buffer; a size of 0 matches the
    // empty buffer and allocates nothing.
    if (bytes_.size() != size_) {
        bytes_ = filledCancellable<uint8_t>(size_, 0);
    }
    return bytes_.data();
}

std::unique_ptr<RawWave> toRawWave(const Signal& signal, SampleFormat format)
{
    if (signal.reserveOnly) {
        // Two bytes per sample, with the product taken in 64 bits; for example, 2 channels of 1000
        // frames give 4000 bytes.
        return std::make_unique<RawWavePlaceHolder>(uint64_t{signal.channels} * signal.length * 2);
    }
    if (usesDastro16Words(format)) {
        return std::make_unique<RawWaveDastro16>(signal);
    }
    return std::make_unique<RawWaveBrenlo>(signal);
}

}  // namespace velora
