#pragma once

#include <cstdint>
#include <string>

namespace velora {

// "__" + base + "_" + line + "_" + counter: unique within a table as long as
// the counter only grows.
std::string makeGeneratedWaveformName(const std::string& base, int32_t lineNr, int32_t counter);

}  // namespace velora
