// The one wave an AWG core plays for the waves a play call names for it.

#include "builtins/CustomFunctions.hpp"

#include "builtins/PlayArguments.hpp"
#include "image/WaveformFront.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"

#include <algorithm>

namespace velora {

namespace {

// The generator name of a device wave: the cache key, with the arguments.
constexpr const char* kPlayWaveGenerator = "playWave";
constexpr const char* kInterleavedToOneGenerator = "playWaveI";

}  // namespace

// Its refusals are about the waves as a whole: they name argument 0, and no
// argument alone decides them.
std::shared_ptr<WaveformFront> CustomFunctions::makeDeviceWave(const std::vector<EvalResultValue>& waves,
                                                               int32_t channelsAllowed, bool interleaveToOne,
                                                               const std::string& functionName,
                                                               int32_t minimumLength, bool keepPrivate)
{
    std::shared_ptr<WaveformFront> wave;
    try {
        std::vector<Value> generatorArguments;
        std::string onlyName;
        int32_t longest = 0;
        for (const EvalResultValue& entry : waves) {
            const std::string name = nameOf(entry);
            if (name.empty()) {
                continue;
            }
            longest = std::max(longest, wavetableFront_->getWaveformLength(name));
            generatorArguments.push_back(entry.value);
            onlyName = name;
        }
        if (generatorArguments.empty()) {
            throw CustomFunctionsValueException(ErrorMessages::format(msg::kNoWaveformInFunction, functionName), 0,
                                                ArgumentSet());
        }
        generatorArguments.emplace_back(minimumLength > longest ? minimumLength : int32_t{0});

        if (generatorArguments.size() == 2) {
            wave = wavetableFront_->getWaveform(onlyName);
            if (static_cast<int64_t>(wave->signal.length) < minimumLength) {
                wave = generateDeviceWave(kPlayWaveGenerator, generatorArguments, false, keepPrivate);
            }
        } else {
            wave = generateDeviceWave(interleaveToOne ? kInterleavedToOneGenerator : kPlayWaveGenerator,
                                      generatorArguments, interleaveToOne, keepPrivate);
        }
    } catch (const WavetableException& e) {
        throw CustomFunctionsValueException(e.what(), 0, ArgumentSet());
    } catch (const WaveformGeneratorValueException& e) {
        throw CustomFunctionsValueException(e.what(), e.argumentNumber, ArgumentSet());
    } catch (const WaveformGeneratorException& e) {
        throw CustomFunctionsValueException(e.what(), 0, ArgumentSet());
    }
    if (channelsAllowed < wave->getChannels()) {
        throw CustomFunctionsValueException(
            ErrorMessages::format(msg::kTooManyChannels, functionName, channelsAllowed, wave->getChannels()), 0,
            ArgumentSet());
    }
    return wave;
}

void CustomFunctions::followIdentity(const std::shared_ptr<Node>& node, std::size_t slot,
                                     const std::shared_ptr<WaveformFront>& wave, std::optional<uint32_t> identity,
                                     WaveUse use) const
{
    if (wave && identity) {
        wavetableFront_->recordIdentityUse(wave, *identity, node, slot, use);
    }
}

// One wave name and its minimum length grow that wave; several names are
// interleaved into one wave of their channels, or folded into one channel.
// Among several, an empty wave keeps the channel the call gave it, so that
// the waves after it play where they were put.
std::shared_ptr<WaveformFront> CustomFunctions::generateDeviceWave(const std::string& generatorName,
                                                                   const std::vector<Value>& arguments,
                                                                   bool interleaveToOne, bool keepPrivate)
{
    const bool grow = arguments.size() == 2;
    WaveformGenerator& generator = *waveformGenerator_;
    WaveformGenerator::GeneratorFunction function = [&generator, grow, interleaveToOne](
                                                        const std::vector<Value>& values) {
        return grow ? generator.grow(values) : generator.interleavePlayed(values, interleaveToOne);
    };
    if (!keepPrivate) {
        return generator.callCached(generatorName, arguments, function);
    }
    // The other devices' waves stay out of the program's table, in a table
    // of their own with the same reuse.
    if (auto earlier = localWavetableFront_->findGeneratedWaveform(generatorName, arguments)) {
        return earlier;
    }
    return localWavetableFront_->addGeneratedWaveform(function(arguments), generatorName, arguments);
}

}  // namespace velora
