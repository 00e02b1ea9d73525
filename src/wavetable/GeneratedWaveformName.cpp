#include "wavetable/GeneratedWaveformName.hpp"

namespace velora {

std::string makeGeneratedWaveformName(const std::string& base, int32_t lineNr, int32_t counter)
{
    return "__" + base + "_" + std::to_string(lineNr) + "_" + std::to_string(counter);
}

}  // namespace velora
