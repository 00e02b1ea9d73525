#pragma once

#include "asm/Node.hpp"

#include <memory>
#include <vector>

namespace velora {

class WaveformFront;

// The names of one wave per device, as a node holds them: empty where a
// device has no wave.
Node::Waves waveNamesOf(const std::vector<std::shared_ptr<WaveformFront>>& waves);

}  // namespace velora
