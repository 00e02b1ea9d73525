#pragma once

#include "GeneratorFixture.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace velora::wavegentest {

using Samples = std::vector<double>;
using Bytes = std::vector<uint8_t>;

// A generator test that puts operand waves of given samples into the table
// and calls functions on them by name.
class WaveOperandsTest : public GeneratorTest {
protected:
    // Samples interleaved by frame; marker bytes 0 unless given; the marker
    // bits are those of the bytes.
    Value wave(Samples data, unsigned channels = 1, Bytes marker = {})
    {
        if (marker.empty()) {
            marker.assign(data.size(), 0);
        }
        Bytes bits(channels, 0);
        for (std::size_t i = 0; i < marker.size(); ++i) {
            bits[i % channels] |= marker[i];
        }
        return add(Signal(std::move(data), std::move(marker), std::move(bits)));
    }

    Value reserved(uint64_t length, Bytes bits = {0})
    {
        return add(Signal(length, std::move(bits), ReserveOnly{}));
    }

    Value add(Signal signal)
    {
        return Value(front->addGeneratedWaveform(std::move(signal), "operand", {Value(operands++)})->name);
    }

    const Signal& result(const std::string& function, const std::vector<Value>& args)
    {
        return call(function, args)->signal;
    }

    static Value n(int32_t v) { return Value(v); }

    // Every sample's marker byte, whether the signal lists them or not.
    static Bytes markerBytes(const Signal& signal)
    {
        Bytes bytes;
        signal.appendMarkers(bytes, 0, signal.data.size());
        return bytes;
    }

private:
    int32_t operands = 0;
};

}  // namespace velora::wavegentest
