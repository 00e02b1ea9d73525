#include "builtins/PlayArguments.hpp"

#include "builtins/CustomFunctionsException.hpp"
#include "image/WaveformFront.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace velora {

namespace {

bool namesWave(const EvalResultValue& argument)
{
    return argument.varType == VarType::eSTRING || argument.varType == VarType::eWAVE;
}

bool isNumber(const EvalResultValue& argument)
{
    return argument.varType == VarType::eVAR || argument.varType == VarType::eCONST ||
           argument.varType == VarType::eCVAR;
}

CustomFunctionsValueException valueError(std::string message, std::size_t position)
{
    return CustomFunctionsValueException(std::move(message), static_cast<std::int64_t>(position));
}

// A further channel of a multi-channel wave of the unnumbered form.
EvalResultValue filler()
{
    EvalResultValue value;
    value.varType = VarType::eCONST;
    value.value = Value(-1);
    return value;
}

}  // namespace

PlayArguments::PlayArguments(const AWGCompilerConfig& config, std::shared_ptr<WavetableFront> wavetable,
                             WarningCallback warning, std::string functionName, bool aux)
    : wavetable_(std::move(wavetable)),
      warning_(std::move(warning)),
      functionName_(std::move(functionName)),
      channelsPerDevice_(static_cast<std::int16_t>(aux ? config.auxPlayChannels : config.playChannels)),
      totalChannels_(static_cast<std::int16_t>(config.channelGrouping * channelsPerDevice_)),
      deviceLists_(static_cast<std::size_t>(std::max(config.channelGrouping, 0)))
{
}

std::size_t PlayArguments::parseWaves(const std::vector<EvalResultValue>& arguments)
{
    if (arguments.empty()) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kExpectsWaveName, functionName_));
    }
    // Without any string or wave, the whole list is the wave part.
    std::size_t waveEnd = arguments.size();
    for (std::size_t p = 0; p < arguments.size(); ++p) {
        hasParameter_ = hasParameter_ || arguments[p].valueKind == ValueKind::eARG;
        if (namesWave(arguments[p])) {
            waveEnd = p + 1;
        }
    }
    const std::size_t count = namesWave(arguments.front()) ? parseUnnumbered(arguments, 0, waveEnd)
                                                           : parseNumbered(arguments, 0, waveEnd);
    if (count > static_cast<std::size_t>(std::max<std::int16_t>(totalChannels_, 0))) {
        throw CustomFunctionsValueException(
            ErrorMessages::format(msg::kTooManyChannels, functionName_, totalChannels_, count),
            CustomFunctionsValueException::kNoArgument);
    }
    return waveEnd;
}

// Groups of channel numbers, each followed by its one-channel wave.
std::size_t PlayArguments::parseNumbered(const std::vector<EvalResultValue>& arguments, std::size_t first,
                                         std::size_t end)
{
    std::size_t count = 0;
    std::size_t p = first;
    while (p != end) {
        if (!isNumber(arguments[p])) {
            throw valueError(ErrorMessages::format(msg::kMixedChannelNumbering, functionName_), p);
        }
        // Devices in the order the group first names them, with their channels.
        std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> devices;
        std::set<std::int32_t> named;
        while (arguments[p].varType == VarType::eCONST) {
            if (arguments[p].valueKind != ValueKind::eARG) {
                const std::int32_t channel = arguments[p].value.toInt();
                if (channel < 1 || channel > totalChannels_) {
                    throw valueError(ErrorMessages::format(msg::kInvalidPlayChannel, channel, totalChannels_), p);
                }
                if (!named.insert(channel).second) {
                    throw valueError(ErrorMessages::format(msg::kChannelDefinedTwice, channel), p);
                }
                const std::int32_t device = (channel - 1) / channelsPerDevice_;
                auto entry = std::find_if(devices.begin(), devices.end(),
                                          [device](const auto& known) { return known.first == device; });
                if (entry == devices.end()) {
                    entry = devices.insert(devices.end(), {device, {}});
                }
                entry->second.push_back((channel - 1) % channelsPerDevice_ + 1);
            }
            ++p;
            if (p == end) {
                throw valueError(ErrorMessages::format(msg::kNoWaveformInFunction, functionName_), end);
            }
        }
        const EvalResultValue& wave = arguments[p];
        if (wave.valueKind != ValueKind::eARG) {
            const std::string name = waveName(wave, p);
            if (!name.empty()) {
                const auto found = getWaveform(name, p);
                if (found->getChannels() > 1) {
                    throw valueError(ErrorMessages::format(msg::kWrongChannelCount, name, 1, found->getChannels()), p);
                }
            }
        }
        for (auto& [device, channels] : devices) {
            deviceLists_[static_cast<std::size_t>(device)].push_back({wave, std::move(channels)});
            ++count;
        }
        ++p;
    }
    return count;
}

// Waves taking the channels in order; a wave of n channels takes n.
std::size_t PlayArguments::parseUnnumbered(const std::vector<EvalResultValue>& arguments, std::size_t first,
                                           std::size_t end)
{
    std::int32_t next = 0;
    for (std::size_t p = first; p < end; ++p) {
        const EvalResultValue& wave = arguments[p];
        if (isNumber(wave)) {
            throw valueError(ErrorMessages::format(msg::kMixedChannelNumbering, functionName_), p);
        }
        if (!assignChannel(next, wave)) {
            throw valueError(ErrorMessages::format(msg::kInvalidPlayChannel, next + 1, totalChannels_), p);
        }
        ++next;
        if (wave.valueKind == ValueKind::eARG) {
            continue;
        }
        const auto found = getWaveform(waveName(wave, p), p);
        for (std::uint16_t channel = 2; channel <= found->getChannels(); ++channel) {
            if (next >= totalChannels_) {
                throw valueError(ErrorMessages::format(msg::kInvalidPlayChannel, next + 1, totalChannels_), p);
            }
            deviceLists_[static_cast<std::size_t>(next / channelsPerDevice_)].push_back(
                {filler(), {next % channelsPerDevice_ + 1}});
            ++next;
        }
    }
    return static_cast<std::size_t>(next);
}

bool PlayArguments::assignChannel(std::int32_t channel, const EvalResultValue& argument)
{
    if (channel >= totalChannels_) {
        return false;
    }
    deviceLists_[static_cast<std::size_t>(channel / channelsPerDevice_)].push_back(
        {argument, {channel % channelsPerDevice_ + 1}});
    return true;
}

std::shared_ptr<WaveformFront> PlayArguments::getWaveform(const std::string& name, std::size_t position) const
{
    auto wave = wavetable_->getWaveform(name);
    if (!wave) {
        throw valueError(ErrorMessages::format(msg::kWaveformDoesNotExist, name), position);
    }
    if (wave->duplicateName) {
        warning_(ErrorMessages::format(msg::kWaveNotUnique, name, wave->fileName ? wave->fileName->name : ""));
    }
    try {
        wavetable_->loadWaveformFile(wave);
    } catch (const WavetableException& e) {
        throw valueError(e.what(), position);
    }
    return wave;
}

std::string PlayArguments::waveName(const EvalResultValue& argument, std::size_t position) const
{
    // A var holds its value in a register only: it names no wave.
    if (argument.varType == VarType::eVAR) {
        throw valueError(ErrorMessages::format(msg::kExpectsWaveName, functionName_), position);
    }
    return argument.value.toString();
}

std::int32_t PlayArguments::maxWaveLength() const
{
    std::uint64_t longest = 0;
    for (const auto& entries : deviceLists_) {
        for (const WaveAssignment& entry : entries) {
            if (entry.wave.varType == VarType::eCONST) {
                continue;
            }
            const std::string name = entry.wave.value.toString();
            if (name.empty()) {
                continue;
            }
            const auto wave = wavetable_->getWaveform(name);
            if (!wave) {
                throw CustomFunctionsValueException(ErrorMessages::format(msg::kNoWaveformNamed, name),
                                                    CustomFunctionsValueException::kNoArgument);
            }
            if (!wave->isDefined()) {
                throw CustomFunctionsValueException(ErrorMessages::text(msg::kUninitializedWaveform),
                                                    CustomFunctionsValueException::kNoArgument);
            }
            longest = std::max<std::uint64_t>(longest, wave->signal.length);
        }
    }
    // No wave that fits into an image comes near this.
    return static_cast<std::int32_t>(std::min<std::uint64_t>(longest, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t parseTrailingRate(const std::vector<EvalResultValue>& arguments, std::size_t waveEnd,
                               const std::string& functionName, bool aux)
{
    const std::size_t trailing = arguments.size() > waveEnd ? arguments.size() - waveEnd : 0;
    if (trailing > 1) {
        throw valueError(ErrorMessages::format(msg::kMixedChannelNumbering, functionName), waveEnd);
    }
    if (trailing == 1) {
        return rateFromArgument(arguments[waveEnd], waveEnd, functionName, aux);
    }
    return aux ? 5 : -1;
}

std::int32_t rateFromArgument(const EvalResultValue& argument, std::size_t position, const std::string& functionName,
                              bool aux)
{
    if (argument.varType != VarType::eCONST && argument.varType != VarType::eCVAR) {
        throw CustomFunctionsException(
            ErrorMessages::format(msg::kSampleRateNeedsConst, functionName, varTypeName(argument.varType)));
    }
    const std::int64_t rate = std::int64_t{argument.value.toInt()} - (aux ? 2 : 0);
    if (rate < std::numeric_limits<std::int32_t>::min()) {
        throw valueError(ErrorMessages::format(msg::kInvalidArgumentValue, position, functionName), position);
    }
    return static_cast<std::int32_t>(rate);
}

bool isFirstChannelEmpty(const std::vector<EvalResultValue>& waves)
{
    return waves.size() >= 2 && waves.front().value.toString().empty();
}

}  // namespace velora
