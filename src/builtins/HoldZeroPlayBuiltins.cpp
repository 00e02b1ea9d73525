// Plays without a wave: playHold keeps the last sample, playZero outputs
// zeros. Both emit a play placeholder, so the wave planner times them like
// any other play.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/PlayArguments.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

namespace {

// Every channel of both devices of a group suppressed: nothing is played.
constexpr uint32_t kSuppressAll = 0x3FFF;

}  // namespace

EvalResultsHandle CustomFunctions::playHold(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> /*scope*/)
{
    return playWithoutWave(arguments, "playHold", true);
}

EvalResultsHandle CustomFunctions::playZero(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> /*scope*/)
{
    return playWithoutWave(arguments, "playZero", false);
}

EvalResultsHandle CustomFunctions::playWithoutWave(const std::vector<EvalResultValue>& arguments,
                                                   const char* name, bool hold)
{
    auto result = makeEvalResults(VarType::eVOID);
    const EvalResultValue& lengthArgument = arguments.front();
    const AwgDeviceType kind = config_->deviceType;
    // A length short of the minimum is lengthened, so only the wave memory
    // bounds a zero play, and from above only.
    const bool boundedByWaveMemory = !hold && isKindInMask(kind, awgmask::kMelk);
    const auto tooLong = [name, this] {
        return ErrorMessages::format(msg::kArgumentNotLessThan, name, 1, deviceConstants_->waveMemorySize);
    };
    int32_t length = 0;
    AsmRegister lengthRegister = kR0;
    if (lengthArgument.varType == VarType::eVAR) {
        lengthRegister = lengthArgument.reg;
    } else {
        const int32_t given = boundedByWaveMemory
                                  ? builtins::rangedInt(lengthArgument, 0, tooLong, builtins::RangeSides::AboveOnly)
                                  : lengthArgument.value.toInt();
        length = alignPlayLength(checkMinPlayLength(given));
    }
    if (boundedByWaveMemory && static_cast<uint32_t>(length) >= deviceConstants_->waveMemorySize) {
        throw CustomFunctionsException(tooLong(), ArgumentSet::of(0));
    }
    const int32_t rate = arguments.size() == 2 ? rateFromArgument(arguments[1], false) : -1;
    const Asm play = asmCommands_->placeholderPlay({}, 0, false, false, hold, rate, kSuppressAll, false, kR0, length,
                                                   lengthRegister, 0);
    result->linkNode(play.node);
    result->addAsm(play);
    return result;
}

}  // namespace velora
