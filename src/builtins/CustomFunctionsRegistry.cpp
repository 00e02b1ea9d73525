#include "builtins/CustomFunctions.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/NeverDestroyed.hpp"

#include <unordered_map>

namespace velora {

// Every built-in name in one table, in registration order.
//
// handler: the name device errors and the body's messages use; several names
// share one. body: the member that runs. allowed AWG kinds: a mask from
// support/AwgDeviceMasks.hpp; kEveryAwgKind where the built-in makes no
// device check, awgmask::kNone where every kind refuses it. A deprecated name
// lists its replacements.
std::span<const BuiltinRegistration> CustomFunctions::registry()
{
    static const BuiltinRegistration table[] = {
        // name, handler, body, allowed AWG kinds, replacements, flags
        {"setDIO", "setDIO", &CustomFunctions::setDIO, kEveryAwgKind, {}, kNoFlags},
        {"getDIO", "getDIO", &CustomFunctions::getDIO, kEveryAwgKind, {}, kNoFlags},
        {"getDIOTriggered", "getDIOTriggered", &CustomFunctions::getDIOTriggered, kEveryAwgKind, {}, kNoFlags},
        {"getTandemData", "getTandemData", &CustomFunctions::getTandemData, awgmask::kAllButMelka, {"getFeedback"}, kNoFlags},
        {"getFeedback", "getFeedback", &CustomFunctions::getFeedback, awgmask::kAllButMelka, {}, kNoFlags},
        {"setID", "setID", &CustomFunctions::setID, awgmask::kAllButLundea, {}, kNoFlags},
        {"setReadoutRegisterAddress", "setID", &CustomFunctions::setID, awgmask::kAllButLundea, {"startQA"}, kNoFlags},
        {"setSeqIndex", "setID", &CustomFunctions::setID, awgmask::kAllButLundea, {}, kNoFlags},
        {"assignWaveIndex", "assignWaveIndex", &CustomFunctions::assignWaveIndex, awgmask::kAllButLundea, {}, kNoFlags},
        {"prefetch", "prefetch", &CustomFunctions::prefetch, awgmask::kVeska, {}, kNoFlags},
        {"prefetchIndexed", "prefetchIndexed", &CustomFunctions::prefetchIndexed, awgmask::kNone, {}, kFifoRestricted},
        {"playWave", "playWave", &CustomFunctions::playWave, awgmask::kAllButLundea, {}, kNoFlags},
        {"playWaveNow", "playWaveNow", &CustomFunctions::playWaveNow, awgmask::kMelk, {}, kFifoRestricted},
        {"playWaveIndexed", "playWaveIndexed", &CustomFunctions::playWaveIndexed, awgmask::kMelk, {}, kFifoRestricted},
        {"playWaveIndexedNow", "playWaveIndexedNow", &CustomFunctions::playWaveIndexedNow, awgmask::kMelk, {}, kFifoRestricted},
        {"playAuxWave", "playAuxWave", &CustomFunctions::playAuxWave, awgmask::kMelk, {}, kNoFlags},
        {"playAuxWaveIndexed", "playAuxWaveIndexed", &CustomFunctions::playAuxWaveIndexed, awgmask::kMelk, {}, kNoFlags},
        {"playDIOWave", "playDIOWave", &CustomFunctions::playDIOWave, awgmask::kMelk, {}, kFifoRestricted | kClaimsDioFirst},
        {"playWaveDIO", "playWaveDIO", &CustomFunctions::playWaveDIO, awgmask::kTandem, {}, kClaimsDioFirst},
        {"playWaveTandem", "playWaveTandem", &CustomFunctions::playWaveTandem, awgmask::kTandem, {"executeTableEntry"}, kNoFlags},
        {"playWaveDigTrigger", "playWaveDigTrigger", &CustomFunctions::playWaveDigTrigger, awgmask::kVeska, {}, kNoFlags},
        {"playZero", "playZero", &CustomFunctions::playZero, awgmask::kAll, {}, kNoFlags},
        {"playHold", "playHold", &CustomFunctions::playHold, awgmask::kTandem, {}, kNoFlags},
        {"wait", "wait", &CustomFunctions::wait, kEveryAwgKind, {}, kNoFlags},
        {"waitWave", "waitWave", &CustomFunctions::waitWave, awgmask::kAllButLundea, {}, kNoFlags},
        {"waitTrigger", "waitTrigger", &CustomFunctions::waitTrigger, awgmask::kMelk, {}, kNoFlags},
        {"waitAnaTrigger", "waitAnaTrigger", &CustomFunctions::waitAnaTrigger, awgmask::kMelk, {}, kNoFlags},
        {"waitDigTrigger", "waitDigTrigger", &CustomFunctions::waitDigTrigger, kEveryAwgKind, {}, kNoFlags},
        {"waitDIOTrigger", "waitDIOTrigger", &CustomFunctions::waitDIOTrigger, kEveryAwgKind, {}, kNoFlags},
        {"waitTandemTrigger", "waitTandemTrigger", &CustomFunctions::waitTandemTrigger, awgmask::kAllButMelka, {}, kNoFlags},
        {"waitCntTrigger", "waitCntTrigger", &CustomFunctions::waitCntTrigger, awgmask::kVeska, {}, kNoFlags},
        {"waitOscPhaseOfDemod", "waitDemodOscPhase", &CustomFunctions::waitDemodOscPhase, awgmask::kMelka, {"waitDemodOscPhase"}, kNoFlags},
        {"waitDemodOscPhase", "waitDemodOscPhase", &CustomFunctions::waitDemodOscPhase, awgmask::kMelka, {}, kNoFlags},
        {"waitSineOscPhase", "waitSineOscPhase", &CustomFunctions::waitSineOscPhase, awgmask::kTandem, {}, kNoFlags},
        {"waitTimestamp", "waitTimestamp", &CustomFunctions::waitTimestamp, awgmask::kVeska, {}, kNoFlags},
        {"resetOscPhase", "resetOscPhase", &CustomFunctions::resetOscPhase, awgmask::kAllButMelka, {}, kNoFlags},
        {"setSinePhase", "setSinePhase", &CustomFunctions::setSinePhase, awgmask::kTandem, {}, kNoFlags},
        {"incrementSinePhase", "incrementSinePhase", &CustomFunctions::incrementSinePhase, awgmask::kTandem, {}, kNoFlags},
        {"waitDemodSample", "waitDemodSample", &CustomFunctions::waitDemodSample, awgmask::kMelka, {}, kNoFlags},
        {"waitPlayQueueEmpty", "waitPlayQueueEmpty", &CustomFunctions::waitPlayQueueEmpty, awgmask::kVeska, {}, kNoFlags},
        {"setTrigger", "setTrigger", &CustomFunctions::setTrigger, kEveryAwgKind, {}, kNoFlags},
        {"getTrigger", "getTrigger", &CustomFunctions::getTrigger, kEveryAwgKind, {"getDigTrigger", "getAnaTrigger"}, kNoFlags},
        {"getAnaTrigger", "getAnaTrigger", &CustomFunctions::getAnaTrigger, awgmask::kMelk, {}, kNoFlags},
        {"getDigTrigger", "getDigTrigger", &CustomFunctions::getDigTrigger, kEveryAwgKind, {}, kNoFlags},
        {"setInt", "setInt", &CustomFunctions::setInt, awgmask::kMelk | awgmask::kVeska, {}, kNoFlags},
        {"setDouble", "setDouble", &CustomFunctions::setDouble, awgmask::kMelk | awgmask::kVeska, {}, kNoFlags},
        {"randomSeed", "randomSeed", &CustomFunctions::randomSeed, awgmask::kAllButLundea, {}, kNoFlags},
        {"generate", "generate", &CustomFunctions::generate, kEveryAwgKind, {}, kNoFlags},
        {"setUser", "setUserReg", &CustomFunctions::setUserReg, awgmask::kAll, {"setUserReg"}, kNoFlags},
        {"getUser", "getUserReg", &CustomFunctions::getUserReg, awgmask::kAll, {"getUserReg"}, kNoFlags},
        {"setUserReg", "setUserReg", &CustomFunctions::setUserReg, awgmask::kAll, {}, kNoFlags},
        {"getUserReg", "getUserReg", &CustomFunctions::getUserReg, awgmask::kAll, {}, kNoFlags},
        {"getSweeperLength", "getSweeperLength", &CustomFunctions::getSweeperLength, awgmask::kMelk, {}, kNoFlags},
        {"setRate", "setRate", &CustomFunctions::setRate, awgmask::kMelk, {}, kNoFlags},
        {"setPrecompClear", "setPrecompClear", &CustomFunctions::setPrecompClear, awgmask::kVeska, {}, kNoFlags},
        {"setWaveDIO", "setWaveDIO", &CustomFunctions::setWaveDIO, awgmask::kVeska, {}, kClaimsDioFirst},
        {"now", "now", &CustomFunctions::now, awgmask::kMelk, {}, kNoFlags},
        {"at", "at", &CustomFunctions::at, awgmask::kMelk, {}, kNoFlags},
        {"error", "error", &CustomFunctions::error, kEveryAwgKind, {}, kNoFlags},
        {"info", "info", &CustomFunctions::info, kEveryAwgKind, {}, kNoFlags},
        {"lock", "lock", &CustomFunctions::lock, awgmask::kMelk, {}, kNoFlags},
        {"unlock", "unlock", &CustomFunctions::unlock, awgmask::kMelk, {}, kNoFlags},
        {"sync", "sync", &CustomFunctions::sync, awgmask::kAllButLundea, {}, kNoFlags},
        {"getCnt", "getCnt", &CustomFunctions::getCnt, awgmask::kVeska, {}, kNoFlags},
        {"waitQAResultTrigger", "waitQAResultTrigger", &CustomFunctions::waitQAResultTrigger, awgmask::kMelkd, {}, kNoFlags},
        {"getQAResult", "getQAResult", &CustomFunctions::getQAResult, awgmask::kMelkd, {}, kNoFlags},
        {"startQAResult", "startQAResult", &CustomFunctions::startQAResult, awgmask::kMelkd, {"startQA"}, kNoFlags},
        {"startQAMonitor", "startQAMonitor", &CustomFunctions::startQAMonitor, awgmask::kMelkd, {"startQA"}, kNoFlags},
        {"executeTableEntry", "executeTableEntry", &CustomFunctions::executeTableEntry, awgmask::kTandem, {}, kNoFlags},
        {"setPRNGSeed", "setPRNGSeed", &CustomFunctions::setPRNGSeed, awgmask::kTandem, {}, kNoFlags},
        {"getPRNGValue", "getPRNGValue", &CustomFunctions::getPRNGValue, awgmask::kTandem, {}, kNoFlags},
        {"setPRNGRange", "setPRNGRange", &CustomFunctions::setPRNGRange, awgmask::kTandem, {}, kNoFlags},
        {"startQA", "startQA", &CustomFunctions::startQA, awgmask::kMelkd | awgmask::kLundea, {}, kNoFlags},
        {"resetRTLoggerTimestamp", "resetRTLoggerTimestamp", &CustomFunctions::resetRTLoggerTimestamp, awgmask::kTandem | awgmask::kMelkd, {}, kNoFlags},
        {"configFreqSweep", "configFreqSweep", &CustomFunctions::configFreqSweep, awgmask::kLunde, {}, kNoFlags},
        {"setSweepStep", "setSweepStep", &CustomFunctions::setSweepStep, awgmask::kLunde, {}, kNoFlags},
        {"setOscFreq", "setOscFreq", &CustomFunctions::setOscFreq, awgmask::kLunde, {}, kNoFlags},
    };
    return table;
}

const BuiltinRegistration* CustomFunctions::findBuiltin(std::string_view name)
{
    // Built on first use, which the language makes thread-safe, and never
    // changed after: compiles on any thread read it without a lock. The
    // first row of a name wins.
    static const NeverDestroyed<std::unordered_map<std::string_view, const BuiltinRegistration*>> index{[] {
        std::unordered_map<std::string_view, const BuiltinRegistration*> rows;
        for (const BuiltinRegistration& row : registry()) {
            rows.emplace(row.name, &row);
        }
        return rows;
    }()};
    const auto found = index->find(name);
    return found == index->end() ? nullptr : found->second;
}

}  // namespace velora
