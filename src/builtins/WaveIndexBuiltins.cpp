// assignWaveIndex: fixes the wave-table index of the wave a core would play,
// optionally under a new name, and loads it, so that the program can select
// it by number (table plays, DIO) without playing it here.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/Node.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/PlayArguments.hpp"
#include "builtins/WaveNameSyntax.hpp"
#include "frontend/EffectJournal.hpp"
#include "image/WaveformFront.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableFront.hpp"

#include <optional>

namespace velora {

namespace {

constexpr const char* kName = "assignWaveIndex";

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

// A letter or underscore, then letters, digits and underscores. A plain loop:
// a regular-expression engine recurses per character and overflows the stack
// on very long names.
bool isValidWaveName(std::string_view name)
{
    if (name.empty() || !isNameStart(name.front())) {
        return false;
    }
    for (const char c : name.substr(1)) {
        if (!isNameStart(c) && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

EvalResultsHandle CustomFunctions::assignWaveIndex(const std::vector<EvalResultValue>& arguments,
                                                   std::shared_ptr<Resources> /*scope*/)
{
    std::vector<EvalResultValue> waveArguments = arguments;
    std::string newName;
    if (waveArguments.back().varType == VarType::eSTRING) {
        newName = waveArguments.back().value.toString();
        waveArguments.pop_back();
        const ArgumentSet byName = ArgumentSet::of(static_cast<int64_t>(arguments.size()) - 1);
        if (!isValidWaveName(newName)) {
            throw CustomFunctionsException(ErrorMessages::text(msg::kInvalidWaveName), byName);
        }
        if (indexedWaveNames_.contains(newName)) {
            throw CustomFunctionsException(ErrorMessages::format(msg::kWaveNameInUse, newName), byName);
        }
        indexedWaveNames_.insert(newName);
        if (effectJournal::recording()) {
            effectJournal::record([this, newName]() noexcept { indexedWaveNames_.erase(newName); });
        }
    }

    PlayArguments playArguments(*config_, wavetableFront_, warningCallback_, kName, false);
    const std::size_t waveEnd = playArguments.parseWaves(waveArguments);
    const EvalResultValue& indexArgument = waveArguments[waveEnd];

    auto result = makeEvalResults(VarType::eVOID);
    const auto indexPosition = static_cast<int64_t>(arguments.size() - (newName.empty() ? 1 : 2));
    const auto beyondTable = [] { return ErrorMessages::text(msg::kWaveIndexBeyondTable); };
    const int32_t index = builtins::rangedInt(indexArgument, indexPosition, beyondTable);
    // A negative index would either be ignored (-1 means "none") or reserve
    // a slot before the table.
    if (index < 0) {
        throw CustomFunctionsValueException(beyondTable(), indexPosition);
    }
    if (playArguments.waitsForWaves()) {
        // The binding call gives the index to the wave it names.
        return result;
    }

    const int32_t length = playArguments.maxWaveLength();
    const int32_t current = config_->deviceIndex;
    const std::vector<std::vector<WaveAssignment>>& lists = playArguments.deviceLists();
    std::shared_ptr<WaveformFront> wave;
    std::optional<uint32_t> identity;
    if (current >= 0 && static_cast<std::size_t>(current) < lists.size()) {
        const std::vector<WaveAssignment>& entries = lists[static_cast<std::size_t>(current)];
        const std::vector<EvalResultValue> deviceWaves = playedWavesOf(entries);
        if (!deviceWaves.empty()) {
            wave = makeDeviceWave(deviceWaves, config_->playChannels, false, kName, length, false);
            identity = playedIdentity(deviceWaves, wave);
            if (identity) {
                // The index and name belong to the wave as this call's names
                // hold it, not to the equal waves the generator shares it with.
                const std::shared_ptr<WaveformFront> shared = wave;
                wave = wavetableFront_->setIdentityApart(wave, *identity);
                if (wave != shared) {
                    // The copy's one identity.
                    identity = 0;
                }
            }
            wave->load = true;
            const PlayConfig playConfig =
                asmCommands_->makePlayConfig(wave.get(), isFirstChannelEmpty(deviceWaves), false, false, false, -1,
                                             playSuppressMask(entries), false, 0);
            wave->playConfig = static_cast<int32_t>(playConfig.toWord(-1));
            wavetableFront_->assignWaveIndex(wave, index);
            if (!newName.empty()) {
                wavetableFront_->renameWaveform(wave, newName);
            }
            wave->minLengthSamples = deviceConstants_->minIndexedWaveLength;
        }
    }
    checkWaveformLength(wave, deviceConstants_->minIndexedWaveLength);

    const Asm load = asmCommands_->placeholderLoad();
    if (wave) {
        Node::Waves names(lists.size());
        names[static_cast<std::size_t>(current)] = wave->name;
        load.node->setWaves(std::move(names), current);
        followIdentity(load.node, static_cast<std::size_t>(current), wave, identity, WaveUse::eIndexes);
    }
    result->linkNode(load.node);
    result->addAsm(load);
    return result;
}

}  // namespace velora
