#include "wavegen/WaveformGenerator.hpp"

#include "asm/EvalResults.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

WaveformGenerator::WaveformGenerator(std::shared_ptr<WavetableFront> wavetableFront, const WarningCallback& warning)
    : wavetableFront_(std::move(wavetableFront)), warning_(warning)
{
}

std::shared_ptr<EvalResults> WaveformGenerator::eval(const std::string& name, const std::vector<Value>& /*arguments*/)
{
    // The registry of waveform functions is still empty: every name is unknown.
    throw WaveformGeneratorValueException(ErrorMessages::format(215, name), 0);
}

bool WaveformGenerator::isFunction(const std::string& /*name*/) const
{
    return false;
}

}  // namespace velora
