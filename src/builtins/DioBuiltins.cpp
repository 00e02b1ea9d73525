// The digital I/O built-ins: setDIO, getDIO, getDIOTriggered, and setWaveDIO,
// which gives a wave to an entry of the table that DIO-triggered plays run.
// Each one makes the program a user of DIO triggering, which excludes Tandem
// triggering for the rest of the compile.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/PlayArguments.hpp"
#include "image/WaveformFront.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableFront.hpp"

namespace velora {

EvalResultsHandle CustomFunctions::setDIO(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults(VarType::eVOID);
    const EvalResultValue& value = arguments[0];
    if (value.varType == VarType::eVAR) {
        result->addAsm(asmCommands_->SDIO(value.reg));
    } else {
        const AsmRegister r1 = builtins::freshRegister();
        result->addAsmList(asmCommands_->addi32(r1, kR0, value.value.toInt()));
        result->addAsm(asmCommands_->SDIO(r1));
    }
    recordCustomNode("_/dios/0/output");
    return result;
}

EvalResultsHandle CustomFunctions::getDIO(const std::vector<EvalResultValue>& /*arguments*/,
                                          std::shared_ptr<Resources> /*scope*/)
{
    return readDioWord(false);
}

EvalResultsHandle CustomFunctions::getDIOTriggered(const std::vector<EvalResultValue>& /*arguments*/,
                                                   std::shared_ptr<Resources> /*scope*/)
{
    return readDioWord(true);
}

EvalResultsHandle CustomFunctions::readDioWord(bool triggered)
{
    auto result = makeEvalResults();
    const AsmRegister r1 = builtins::freshRegister();
    result->addAsm(triggered ? asmCommands_->LDIOTRIG(r1) : asmCommands_->LDIO(r1));
    result->setRegister(VarType::eVAR, r1);
    return result;
}

// DIO claim and device check come from the registry row. The table entry
// becomes a placeholder; the wave planner writes the entry.
EvalResultsHandle CustomFunctions::setWaveDIO(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> /*scope*/)
{
    const EvalResultValue& tableIndex = arguments.front();
    const std::int32_t index = tableIndex.value.toInt();
    // The bits below the Tandem data sources select a table entry; the
    // planner would write any other index over another entry.
    const std::int64_t tableSize = std::int64_t{1} << deviceConstants_->tandemDataShift;
    if (index < 0 || index >= tableSize) {
        throw CustomFunctionsValueException(ErrorMessages::format(msg::kInvalidArgumentValue, 0, "setWaveDIO"), 0);
    }
    const std::vector<EvalResultValue> playArguments(arguments.begin() + 1, arguments.end());
    try {
        return tableEntryOfWaves(index, playArguments);
    } catch (CustomFunctionsValueException& e) {
        // The play arguments count from the call's second argument.
        e.moveBy(1);
        throw;
    }
}

EvalResultsHandle CustomFunctions::tableEntryOfWaves(std::int32_t index,
                                                     const std::vector<EvalResultValue>& playArguments)
{
    PlayArguments play(*config_, wavetableFront_, warningCallback_, "setWaveDIO", false);
    const std::size_t waveEnd = play.parseWaves(playArguments);
    const std::int32_t rate = parseTrailingRate(playArguments, waveEnd, false);
    auto result = makeEvalResults(VarType::eVOID);
    if (play.waitsForWaves()) {
        return result;
    }
    const std::int32_t length = play.maxWaveLength();
    const auto device = static_cast<std::size_t>(config_->deviceIndex);
    if (device >= play.deviceLists().size() || play.deviceLists()[device].empty()) {
        return result;
    }
    // Seven bits per entry of the device; a cleared bit plays that channel.
    std::uint32_t suppress = 0x3FFF;
    std::vector<EvalResultValue> waves;
    const auto& entries = play.deviceLists()[device];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].wave.varType != VarType::eCONST) {
            waves.push_back(entries[i].wave);
        }
        for (const std::int32_t channel : entries[i].channels) {
            const std::int64_t bit = (channel - 1) + 7 * static_cast<std::int64_t>(i);
            if (bit >= 0 && bit < 32) {
                suppress &= ~(1u << bit);
            }
        }
    }
    const auto wave = makeDeviceWave(waves, config_->playChannels, false, "setWaveDIO", length, false);
    if (!wavetableFront_->addCacheUsage(static_cast<std::uint64_t>(index), wave->getByteSize())) {
        throw CustomFunctionsException(ErrorMessages::text(msg::kSetWaveDioCacheFull));
    }
    const Asm entry = asmCommands_->placeholderTable(index, wave, config_->deviceIndex, isFirstChannelEmpty(waves),
                                                     false, rate, suppress, false, kR0, length);
    followIdentity(entry.node, static_cast<std::size_t>(config_->deviceIndex), wave, playedIdentity(waves, wave),
                   WaveUse::eLoads);
    result->node = entry.node;
    result->addAsm(entry);
    return result;
}

}  // namespace velora
