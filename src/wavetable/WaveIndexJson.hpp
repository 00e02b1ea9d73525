#pragma once

#include "image/WaveformIR.hpp"

#include <boost/property_tree/ptree.hpp>

#include <memory>
#include <string>
#include <vector>

namespace velora {

// The index of loaded waves that the image carries in ".waveforms", written
// with the property-tree JSON writer: every value is a string.

// One entry: name, file, generator call, channels, marker bits, length,
// timestamp and play configuration.
boost::property_tree::ptree waveIndexEntry(const WaveformIR& wave);

// {"waveforms":[...]} and a line feed, with an entry for every wave that is
// loaded and has samples, in the order given (the caller's wave-index order).
// With no such wave the writer gives {"waveforms":""}.
std::string waveIndexJson(const std::vector<std::shared_ptr<WaveformIR>>& waves);

}  // namespace velora
