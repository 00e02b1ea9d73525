#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velora {

class RawWave;
enum class SampleFormat : int32_t;

// Selects the constructor of a signal that only reserves wave memory.
struct ReserveOnly {};

// The sample content of one wave: real samples interleaved by frame (sample of
// channel c in frame f at f * channels + c), one marker byte per sample and
// the marker bits in use per channel. A plain value type.
//
// Most waves carry no markers, and a byte per sample is an eighth of the
// samples' memory: a wave whose markers are all 0 keeps an empty list, any
// other one byte per sample. Read them through markerAt, appendMarkers or
// markerRange, never by indexing `marker`; a byte past the end of a list
// that is too short reads as 0.
class Signal {
public:
    std::vector<double> data;
    std::vector<uint8_t> marker;  // empty when every marker byte is 0
    std::vector<uint8_t> markerBits;  // one entry per channel
    uint16_t channels = 0;
    bool reserveOnly = false;
    uint64_t length = 0;  // frames, that is samples per channel

    Signal() = default;
    Signal(const Signal&) = default;
    Signal(Signal&&) noexcept = default;
    Signal& operator=(const Signal&) = default;
    Signal& operator=(Signal&&) noexcept = default;

    // For building one channel sample by sample with append.
    explicit Signal(std::size_t length);
    // For building several channels sample by sample with append.
    Signal(std::size_t length, std::vector<uint8_t> markerBits);
    // Computed samples without markers.
    Signal(std::vector<double> data, unsigned channels);
    // Computed samples with their marker bytes; markerBits are kept as given.
    Signal(std::vector<double> data, std::vector<uint8_t> marker, std::vector<uint8_t> markerBits);
    // Memory to reserve, without samples of its own.
    Signal(std::size_t length, std::vector<uint8_t> markerBits, ReserveOnly);
    // Every field as given (a wave table read back from its text form).
    Signal(std::vector<double>&& data, std::vector<uint8_t>&& marker, std::vector<uint8_t>&& markerBits,
           uint16_t channels, bool reserveOnly, std::size_t length);

    // An equal signal whose samples and marker bytes are copied a piece at a
    // time, asking the compile's hook to stop between pieces
    // (support/CancelScope.hpp), where a plain copy of a long wave would
    // fill hundreds of megabytes of fresh pages without asking.
    Signal cancellableCopy() const;

    // Appends one sample and its marker byte; returns the complete frames so far.
    uint64_t append(double sample, uint8_t markerByte);

    // The marker byte of sample i.
    uint8_t markerAt(std::size_t i) const { return i < marker.size() ? marker[i] : uint8_t{0}; }
    // Whether some sample may have a marker byte other than 0.
    bool hasMarkers() const { return !marker.empty(); }
    // Sets the marker byte of sample i (< data.size()), making room for every
    // sample's byte at the first one that is not 0.
    void setMarker(std::size_t i, uint8_t markerByte);
    // Appends the marker bytes of samples [begin, end) to `out`.
    void appendMarkers(std::vector<uint8_t>& out, std::size_t begin, std::size_t end) const;
    // The marker bytes of samples [begin, end), or none when all are 0.
    std::vector<uint8_t> markerRange(std::size_t begin, std::size_t end) const;
    // Lets go of a marker list that holds only zeros.
    void dropZeroMarkers();
    // Gives the signal `samples` samples, new ones 0 with marker 0.
    void resizeSamples(std::size_t samples);

    // Gives a reserve-only signal zero samples for its whole length; never shrinks.
    void resizeToLength();

    // The wave-memory words of the samples for a device's sample format
    // (see image/RawWave.hpp); a reserve-only signal gives zeros.
    std::unique_ptr<RawWave> toRawWave(SampleFormat format) const;
};

}  // namespace velora
