// The one wave an AWG core plays: the waves that a play names for the core's
// channels, made into a single wave of at least the play's length.

#include "builtins/CustomFunctions.hpp"

#include "image/WaveformFront.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"

namespace velora {

std::shared_ptr<WaveformFront> CustomFunctions::makeDeviceWave(const std::vector<EvalResultValue>& waves,
                                                               std::int32_t channelsAllowed,
                                                               bool /*interleaveToOne*/,
                                                               const std::string& functionName,
                                                               std::int32_t minLength, bool /*keepPrivate*/)
{
    std::vector<std::string> names;
    try {
        for (const EvalResultValue& wave : waves) {
            std::string name = wave.value.toString();
            if (!name.empty()) {
                // Refuses a name without a defined wave.
                wavetableFront_->getWaveformLength(name);
                names.push_back(std::move(name));
            }
        }
    } catch (const WavetableException& e) {
        throw CustomFunctionsValueException(e.what(), CustomFunctionsValueException::kNoArgument);
    }
    if (names.empty()) {
        throw CustomFunctionsValueException(ErrorMessages::format(msg::kNoWaveformInFunction, functionName),
                                            CustomFunctionsValueException::kNoArgument);
    }
    std::shared_ptr<WaveformFront> wave = wavetableFront_->getWaveform(names.front());
    if (names.size() > 1 || static_cast<std::int64_t>(wave->signal.length) < minLength) {
        // Joining waves, or lengthening one, is the waveform generator's wave
        // arithmetic, which this compiler does not have yet.
        throw CustomFunctionsException(functionName +
                                       ": combining or lengthening the waves of one AWG core is not available yet "
                                       "in this compiler");
    }
    if (channelsAllowed < wave->getChannels()) {
        throw CustomFunctionsValueException(
            ErrorMessages::format(msg::kTooManyChannels, functionName, channelsAllowed, wave->getChannels()),
            CustomFunctionsValueException::kNoArgument);
    }
    return wave;
}

}  // namespace velora
