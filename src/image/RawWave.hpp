#pragma once

#include "support/SampleFormat.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace velora {

class Signal;

// The packed bytes of one wave section: 16-bit words in host (little-endian)
// order, one per sample, channels interleaved as the signal holds them.
class RawWave {
public:
    virtual ~RawWave() = default;
    virtual uint64_t size() const = 0;
    virtual const uint8_t* data() const = 0;
};

// A wave packed into 16-bit words.
class PackedRawWave : public RawWave {
public:
    uint64_t size() const override { return 2 * words_.size(); }
    const uint8_t* data() const override { return reinterpret_cast<const uint8_t*>(words_.data()); }
    const std::vector<uint16_t>& words() const { return words_; }

protected:
    std::vector<uint16_t> words_;
};

// Brenlo words: 14-bit sample and two marker bits.
class RawWaveBrenlo : public PackedRawWave {
public:
    explicit RawWaveBrenlo(const Signal& signal);
};

// Dastro16 words: 16 + 0, 15 + 1 or 14 + 2 bits, chosen by the marker bits
// the wave's channels use.
class RawWaveDastro16 : public PackedRawWave {
public:
    explicit RawWaveDastro16(const Signal& signal);
};

// The zeros of a reserve-only wave, made only when the bytes are asked for.
class RawWavePlaceHolder : public RawWave {
public:
    explicit RawWavePlaceHolder(uint64_t size) : size_(size) {}
    uint64_t size() const override { return size_; }
    const uint8_t* data() const override;

private:
    uint64_t size_;
    mutable std::vector<uint8_t> bytes_;
};

// The packed form of a signal for a device's sample format.
std::unique_ptr<RawWave> toRawWave(const Signal& signal, SampleFormat format);

}  // namespace velora
