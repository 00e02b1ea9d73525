/*
 * Builds and reshapes Signal values: constructors for building sample by sample, for computed
 * samples and for reserve-only memory, plus appending, marker access and resizing. Marker bytes
 * are kept sparse. The list stays empty until a nonzero byte arrives, and then setMarker fills
 * zeros for every earlier sample. Constructors that take a list drop it when all its bytes are 0.
 * Long copies and fills use the cancellable helpers, so a compile can be stopped between pieces.
 */
#include "image/Signal.hpp"

#include "image/RawWave.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <utility>

namespace velora {

namespace {

uint16_t channelCount(const std::vector<uint8_t>& markerBits)
{
    // At most 65535 channels can be represented; larger lists wrap.
    return static_cast<uint16_t>(markerBits.size());
}

// Callers always give a channel; the guard keeps a malformed signal from
// dividing by zero.
uint64_t framesOf(std::size_t samples, unsigned channels)
{
    return channels == 0 ? 0 : samples / channels;
}

}  // namespace

Signal::Signal(std::size_t length) : markerBits(1, 0), channels(1), length(length)
{
    // Only capacity is reserved; `length` starts as the planned frame count and append replaces it
    // with the frames actually appended.
    data.reserve(length);
}

Signal::Signal(std::size_t length, std::vector<uint8_t> bits)
    : markerBits(std::move(bits)), channels(channelCount(markerBits)), length(length)
{
    data.reserve(length * channels);
}

Signal::Signal(std::vector<double> samples, unsigned channelsGiven)
    : data(std::move(samples)),
      markerBits(channelsGiven, 0),
      channels(static_cast<uint16_t>(channelsGiven)),
      length(framesOf(data.size(), channelsGiven))
{
}

Signal::Signal(std::vector<double> samples, std::vector<uint8_t> markers, std::vector<uint8_t> bits)
    : data(std::move(samples)),
      marker(std::move(markers)),
      markerBits(std::move(bits)),
      channels(channelCount(markerBits)),
      length(framesOf(data.size(), channels))
{
    dropZeroMarkers();
}

Signal Signal::cancellableCopy() const
{
    // Fields are copied one by one so the two large vectors go through the cancellable copy
    // instead of the default copy.
    Signal copy;
    copy.data = copiedCancellable(data.begin(), data.end());
    copy.marker = copiedCancellable(marker.begin(), marker.end());
    copy.markerBits = markerBits;
    copy.channels = channels;
    copy.reserveOnly = reserveOnly;
    copy.length = length;
    return copy;
}

Signal::Signal(std::size_t length, std::vector<uint8_t> bits, ReserveOnly)
    : markerBits(std::move(bits)), channels(channelCount(markerBits)), reserveOnly(true), length(length)
{
}

Signal::Signal(std::vector<double>&& samples, std::vector<uint8_t>&& markers, std::vector<uint8_t>&& bits,
               uint16_t channelsGiven, bool reserveOnlyGiven, std::size_t lengthGiven)
    : data(std::move(samples)),
      marker(std::move(markers)),
      markerBits(std::move(bits)),
      channels(channelsGiven),
      reserveOnly(reserveOnlyGiven),
      length(lengthGiven)
{
    dropZeroMarkers();
}

uint64_t Signal::append(double sample, uint8_t markerByte)
{
    const std::size_t index = data.size();
    data.push_back(sample);
    // With a list present every sample keeps a byte. Without one, only a nonzero byte creates it:
    // setMarker pads zeros for the earlier samples. The push above comes first so that `index` is
    // below data.size(), as setMarker requires.
    if (!marker.empty()) {
        marker.push_back(markerByte);
    } else if (markerByte != 0) {
        setMarker(index, markerByte);
    }
    const uint16_t entries = channelCount(markerBits);
    if (entries != 0) {
        // The entry is per channel: with 2 channels, sample index 5 belongs to channel 1 and ORs
        // its byte into markerBits[1].
        markerBits[index % entries] |= markerByte;
    }
    if (channels != 0) {
        // Integer division counts complete frames only: 5 samples on 2 channels give 2.
        length = data.size() / channels;
    }
    return length;
}

void Signal::resizeToLength()
{
    if (!reserveOnly) {
        return;
    }
    // The multiply is done in size_t after widening channels, so it is not done in 16 bits.
    const std::size_t needed = static_cast<std::size_t>(channels) * length;
    if (data.size() < needed) {
        appendCancellable(data, needed - data.size(), 0.0);
    }
    if (!marker.empty() && marker.size() < needed) {
        appendCancellable<uint8_t>(marker, needed - marker.size(), 0);
    }
}

void Signal::setMarker(std::size_t i, uint8_t markerByte)
{
    if (marker.size() <= i) {
        if (markerByte == 0) {
            return;
        }
        // The list gets room for as many bytes as data has room for samples, so it can grow
        // alongside data without reallocating.
        marker.reserve(data.capacity());
        // Pads with zeros up to data.size(), so index i is valid afterwards when i < data.size().
        appendCancellable<uint8_t>(marker, data.size() - marker.size(), 0);
    }
    marker[i] = markerByte;
}

void Signal::appendMarkers(std::vector<uint8_t>& out, std::size_t begin, std::size_t end) const
{
    // Bytes [begin, listed) are in the list, the rest are 0.
    const std::size_t listed = std::min(std::max(marker.size(), begin), end);
    const auto first = marker.begin() + static_cast<std::ptrdiff_t>(std::min(begin, marker.size()));
    const auto last = marker.begin() + static_cast<std::ptrdiff_t>(std::min(listed, marker.size()));
    if (end - begin < kCancelPiece) {
        // A frame at a time: no look for Ctrl-C, and the vector's own growth.
        out.insert(out.end(), first, last);
        out.insert(out.end(), end - listed, uint8_t{0});
        return;
    }
    appendCancellable(out, first, last);
    appendCancellable<uint8_t>(out, end - listed, 0);
}

std::vector<uint8_t> Signal::markerRange(std::size_t begin, std::size_t end) const
{
    std::vector<uint8_t> bytes;
    // An empty list means every byte is 0, so the result stays empty rather than holding zeros.
    if (hasMarkers()) {
        appendMarkers(bytes, begin, end);
    }
    return bytes;
}

void Signal::dropZeroMarkers()
{
    if (std::all_of(marker.begin(), marker.end(), [](uint8_t byte) { return byte == 0; })) {
        // Swapping with an empty vector frees the capacity too, which clear would keep.
        std::vector<uint8_t>().swap(marker);
    }
}

void Signal::resizeSamples(std::size_t samples)
{
    data.resize(samples, 0.0);
    // The list is resized only when present, keeping it either empty or one byte per sample.
    if (!marker.empty()) {
        marker.resize(samples, 0);
    }
}

std::unique_ptr<RawWave> Signal::toRawWave(SampleFormat format) const
{
    // The qualified name picks the free function; unqualified, the call would resolve to this
    // member.
    return velora::toRawWave(*this, format);
}

}  // namespace velora
