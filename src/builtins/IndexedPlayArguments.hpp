#pragma once

#include "frontend/EvalResultValue.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velora {

// The tail of an indexed play, after its waves.
struct IndexedPlayArguments {
    // The first sample to play: a var, const or cvar.
    EvalResultValue offset;
    // The number of samples to play: a const or cvar.
    EvalResultValue length;
    int32_t rate = -1;
};

// Reads offset, length and the optional rate that follow the wave end. `aux`:
// the rate counts as for aux play, and one faster than 14 MHz is refused.
IndexedPlayArguments parseIndexedArguments(const std::vector<EvalResultValue>& arguments, std::size_t waveEnd,
                                           const std::string& functionName, bool aux);

}  // namespace velora
