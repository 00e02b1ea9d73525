#pragma once

#include "image/WaveformIR.hpp"

#include <memory>
#include <string>
#include <vector>

namespace velora {

// The index of loaded waves that the image carries in ".waveforms", written
// in the metadata's JSON dialect (StringTreeJson): every value is a string.

// One entry's fields, in the order the index writes them.
struct WaveIndexEntry {
    std::string name;
    std::string filename;
    // The generating call, empty for a wave from a file.
    std::string function;
    std::string channels;
    // Per channel the marker layout (0 none, 1 bit 0 only, 2 both), ";" between.
    std::string markerBits;
    std::string length;
    std::string timestamp;
    std::string playConfig;
};

WaveIndexEntry waveIndexEntry(const WaveformIR& wave);

// {"waveforms":[...]} and a line feed, with an entry for every wave that is
// loaded and has samples, in the order given (the caller's wave-index order).
// With no such wave the writer gives {"waveforms":""}.
std::string waveIndexJson(const std::vector<std::shared_ptr<WaveformIR>>& waves);

}  // namespace velora
