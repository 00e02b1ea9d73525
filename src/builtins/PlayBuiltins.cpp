// playWave, playWaveNow, playWaveDigTrigger and prefetch: one placeholder
// each, whose node tells the wave planner which wave every core of the
// group plays or loads; the planner makes the instructions.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/Node.hpp"
#include "asm/WaveNames.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/PlayArguments.hpp"
#include "image/WaveformFront.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

namespace velora {

namespace {

// Gives the built-in's name for the mode, used in every message of the call; ePlay breaks out of
// the switch so that it shares the fallback, and any value not listed also reads as "playWave".
const char* playModeName(CustomFunctions::PlayMode mode)
{
    switch (mode) {
    case CustomFunctions::PlayMode::ePrefetch: return "prefetch";
    case CustomFunctions::PlayMode::ePlayNow: return "playWaveNow";
    case CustomFunctions::PlayMode::ePlayDigTrigger: return "playWaveDigTrigger";
    case CustomFunctions::PlayMode::ePlay: break;
    }
    return "playWave";
}

}  // namespace

// The four play built-ins differ only in the mode they pass on; parsing, checks and the
// placeholder are shared through playWaveImpl.
EvalResultsHandle CustomFunctions::playWave(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope)
{
    return playWaveImpl(arguments, scope, PlayMode::ePlay);
}

EvalResultsHandle CustomFunctions::playWaveNow(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope)
{
    return playWaveImpl(arguments, scope, PlayMode::ePlayNow);
}

EvalResultsHandle CustomFunctions::playWaveDigTrigger(const std::vector<EvalResultValue>& arguments,
                                                      std::shared_ptr<Resources> scope)
{
    return playWaveImpl(arguments, scope, PlayMode::ePlayDigTrigger);
}

EvalResultsHandle CustomFunctions::prefetch(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope)
{
    return playWaveImpl(arguments, scope, PlayMode::ePrefetch);
}

// Reads the trigger input (playWaveDigTrigger only), then the wave part and the trailing rate, and
// hands the parsed call to emitPlay unless its waves are still unbound.
EvalResultsHandle CustomFunctions::playWaveImpl(const std::vector<EvalResultValue>& arguments,
                                                const std::shared_ptr<Resources>& scope, PlayMode mode)
{
    const std::string name = playModeName(mode);
    // playWaveDigTrigger: the trigger input comes first, and the waves after it.
    std::size_t firstWave = 0;
    uint32_t trigger = 0;
    // The trigger index must be 1 or 2; rangedInt reports a value beyond 32 bits with the same
    // message at position 0, and any other mode keeps trigger 0 and starts the waves at argument
    // 0.
    if (mode == PlayMode::ePlayDigTrigger) {
        const auto noInput = [&name] { return ErrorMessages::format(msg::kIndexMustBe, name, "1 or 2"); };
        const int32_t index = builtins::rangedInt(arguments.front(), 0, noInput);
        if (index != 1 && index != 2) {
            throw CustomFunctionsException(noInput(), ArgumentSet::of(0));
        }
        trigger = static_cast<uint32_t>(index);
        firstWave = 1;
    }
    // A copy without the trigger input, so that PlayArguments counts its positions from the first
    // wave; the catch below shifts them back.
    const std::vector<EvalResultValue> waveArguments(arguments.begin() + static_cast<std::ptrdiff_t>(firstWave),
                                                     arguments.end());

    // Not aux, so the rate defaults to -1 when the call gives none.
    PlayArguments playArguments(*config_, wavetableFront_, warningCallback_, name, false);
    int32_t rate = -1;
    try {
        const std::size_t waveEnd = playArguments.parseWaves(waveArguments);
        rate = parseTrailingRate(waveArguments, waveEnd, false);
    } catch (CustomFunctionsValueException& e) {
        // Positions count in the call as written.
        e.moveBy(static_cast<int64_t>(firstWave));
        throw;
    }
    if (playArguments.waitsForWaves()) {
        // The call that binds the waves plays them.
        return makeEvalResults(VarType::eVOID);
    }
    return emitPlay(mode, playArguments, rate, trigger, scope);
}

// The device waves, their checks and the placeholder of a parsed call.
EvalResultsHandle CustomFunctions::emitPlay(PlayMode mode, const PlayArguments& playArguments,
                                            int32_t rate, uint32_t trigger,
                                            const std::shared_ptr<Resources>& scope)
{
    // Builds one wave per device of the group, checks the current device's wave, and emits a load
    // placeholder (prefetch), a play placeholder, or a dummy wait when this core has nothing to
    // play.
    const std::string name = playModeName(mode);
    auto result = makeEvalResults(VarType::eVOID);
    // The longest wave over all devices, so every core's placeholder or wait covers the same span.
    const int32_t length = playArguments.maxWaveLength();
    const int32_t current = config_->deviceIndex;
    const std::vector<std::vector<WaveAssignment>>& lists = playArguments.deviceLists();

    // Index = device; a device with an empty list keeps a null wave and no identity, and follow
    // still names it on the node.
    std::vector<std::shared_ptr<WaveformFront>> waves(lists.size());
    std::vector<std::optional<uint32_t>> identities(lists.size());
    // Stays all-suppressed unless the current device has entries of its own.
    uint32_t suppress = kAllChannelsSuppressed;
    bool firstChannelEmpty = false;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].empty()) {
            continue;
        }
        const bool isCurrent = static_cast<int64_t>(i) == current;
        const std::vector<EvalResultValue> deviceWaves = playedWavesOf(lists[i]);
        if (isCurrent) {
            suppress = playSuppressMask(lists[i]);
        }
        // Each device's wave is made here, the last argument telling makeDeviceWave whether the
        // device is another core's.
        waves[i] = makeDeviceWave(deviceWaves, config_->playChannels, false, name, length, !isCurrent);
        identities[i] = playedIdentity(deviceWaves, waves[i]);
        if (isCurrent) {
            firstChannelEmpty = isFirstChannelEmpty(deviceWaves);
        }
    }
    // Null when the current index is negative, past the group, or its list is empty.
    const std::shared_ptr<WaveformFront> played =
        current >= 0 && static_cast<std::size_t>(current) < waves.size() ? waves[static_cast<std::size_t>(current)]
                                                                         : nullptr;
    // The node names every device's wave; only the current device loads or plays its own.
    const auto follow = [&](const std::shared_ptr<Node>& node, WaveUse ownUse) {
        for (std::size_t i = 0; i < waves.size(); ++i) {
            followIdentity(node, i, waves[i], identities[i],
                           static_cast<int64_t>(i) == current ? ownUse : WaveUse::eNames);
        }
    };

    // For playWaveDigTrigger, a wave that is too short is an error, while the general check below
    // only warns.
    if (mode == PlayMode::ePlayDigTrigger && played &&
        static_cast<int64_t>(played->signal.length) < deviceConstants_->minDigTriggerWaveLength) {
        throw CustomFunctionsException(
            ErrorMessages::format(msg::kDigTriggerWaveTooShort, deviceConstants_->minDigTriggerWaveLength));
    }
    // Warns and does not stop: a wave below the minimum, or one not a multiple of the granularity.
    checkWaveformLength(played, deviceConstants_->minWaveLength);

    // A prefetch with no wave for this device emits nothing, even without devicePropsFlag; with a
    // wave it needs devicePropsFlag.
    if (mode == PlayMode::ePrefetch) {
        if (!played) {
            return result;
        }
        if (!config_->devicePropsFlag) {
            throw CustomFunctionsException(ErrorMessages::text(msg::kExplicitPrefetchNotSupported));
        }
        const Asm load = asmCommands_->placeholderPlainLoad(played, current, 0, length);
        load.node->setWaves(waveNamesOf(waves), current);
        follow(load.node, WaveUse::eLoads);
        result->linkNode(load.node);
        result->addAsm(load);
        return result;
    }
    // With devicePropsFlag the play placeholder is emitted even when this device plays nothing.
    if (config_->devicePropsFlag || played) {
        const Asm play = asmCommands_->placeholderPlay(waves, current, firstChannelEmpty, mode == PlayMode::ePlayNow,
                                                       false, rate, suppress, false, kR0, length, AsmRegister(-1),
                                                       trigger);
        follow(play.node, WaveUse::ePlays);
        result->linkNode(play.node);
        result->addAsm(play);
        return result;
    }
    // This core plays nothing while the others play: it waits as long.
    const std::shared_ptr<Node> dummy = appendDummyPlay(*result, length, playLengthToCycles(length, rate), scope);
    dummy->setWaves(waveNamesOf(waves), current);
    follow(dummy, WaveUse::eNames);
    return result;
}

}  // namespace velora
