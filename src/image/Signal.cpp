#include "image/Signal.hpp"

#include "image/RawWave.hpp"
#include "support/CancelScope.hpp"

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
    data.reserve(length);
    marker.reserve(length);
}

Signal::Signal(std::size_t length, std::vector<uint8_t> bits)
    : markerBits(std::move(bits)), channels(channelCount(markerBits)), length(length)
{
    data.reserve(length * channels);
    marker.reserve(length * channels);
}

Signal::Signal(std::vector<double> samples, unsigned channelsGiven)
    : data(std::move(samples)),
      marker(filledCancellable<uint8_t>(data.size(), 0)),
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
}

uint64_t Signal::append(double sample, uint8_t markerByte)
{
    const std::size_t index = data.size();
    data.push_back(sample);
    marker.push_back(markerByte);
    const uint16_t entries = channelCount(markerBits);
    if (entries != 0) {
        markerBits[index % entries] |= markerByte;
    }
    if (channels != 0) {
        length = data.size() / channels;
    }
    return length;
}

void Signal::resizeToLength()
{
    if (!reserveOnly) {
        return;
    }
    const std::size_t needed = static_cast<std::size_t>(channels) * length;
    if (data.size() < needed) {
        appendCancellable(data, needed - data.size(), 0.0);
    }
    if (marker.size() < needed) {
        appendCancellable<uint8_t>(marker, needed - marker.size(), 0);
    }
}

std::unique_ptr<RawWave> Signal::toRawWave(SampleFormat format) const
{
    return velora::toRawWave(*this, format);
}

}  // namespace velora
