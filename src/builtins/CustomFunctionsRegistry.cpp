#include "builtins/CustomFunctions.hpp"

#include <unordered_map>

namespace velora {

// Every built-in name in one table, in registration order.
//
// handler: the member that runs; several names share one. body: null until
// the built-in's body is part of the compiler. allowed AWG kinds: bits 0x01
// MELKA, 0x02 VESKA, 0x04 MELKD, 0x08 LUNDEA, 0x10 LUNDEB, 0x20 LUNDEC (SG);
// kEveryAwgKind where the built-in makes no device check, 0x00 where every
// kind refuses it. A deprecated name lists its replacements.
std::span<const BuiltinRegistration> CustomFunctions::registry()
{
    static const BuiltinRegistration table[] = {
        // name, handler, body, allowed AWG kinds, replacements, flags
        {"setDIO", "setDIO", &CustomFunctions::setDIO, kEveryAwgKind, {}, kNoFlags},
        {"getDIO", "getDIO", &CustomFunctions::getDIO, kEveryAwgKind, {}, kNoFlags},
        {"getDIOTriggered", "getDIOTriggered", &CustomFunctions::getDIOTriggered, kEveryAwgKind, {}, kNoFlags},
        {"getTandemData", "getTandemData", &CustomFunctions::getTandemData, 0x3E, {"getFeedback"}, kNoFlags},
        {"getFeedback", "getFeedback", &CustomFunctions::getFeedback, 0x3E, {}, kNoFlags},
        {"setID", "setID", &CustomFunctions::setID, 0x37, {}, kNoFlags},
        {"setReadoutRegisterAddress", "setID", &CustomFunctions::setID, 0x37, {"startQA"}, kNoFlags},
        {"setSeqIndex", "setID", &CustomFunctions::setID, 0x37, {}, kNoFlags},
        {"assignWaveIndex", "assignWaveIndex", &CustomFunctions::assignWaveIndex, 0x37, {}, kNoFlags},
        {"prefetch", "prefetch", &CustomFunctions::prefetch, 0x02, {}, kNoFlags},
        {"prefetchIndexed", "prefetchIndexed", &CustomFunctions::prefetchIndexed, 0x00, {}, kFifoRestricted},
        {"playWave", "playWave", &CustomFunctions::playWave, 0x37, {}, kNoFlags},
        {"playWaveNow", "playWaveNow", &CustomFunctions::playWaveNow, 0x05, {}, kFifoRestricted},
        {"playWaveIndexed", "playWaveIndexed", &CustomFunctions::playWaveIndexed, 0x05, {}, kFifoRestricted},
        {"playWaveIndexedNow", "playWaveIndexedNow", &CustomFunctions::playWaveIndexedNow, 0x05, {}, kFifoRestricted},
        {"playAuxWave", "playAuxWave", &CustomFunctions::playAuxWave, 0x05, {}, kNoFlags},
        {"playAuxWaveIndexed", "playAuxWaveIndexed", &CustomFunctions::playAuxWaveIndexed, 0x05, {}, kNoFlags},
        {"playDIOWave", "playDIOWave", &CustomFunctions::playDIOWave, 0x05, {}, kFifoRestricted | kClaimsDioFirst},
        {"playWaveDIO", "playWaveDIO", &CustomFunctions::playWaveDIO, 0x32, {}, kClaimsDioFirst},
        {"playWaveTandem", "playWaveTandem", &CustomFunctions::playWaveTandem, 0x32, {"executeTableEntry"}, kNoFlags},
        {"playWaveDigTrigger", "playWaveDigTrigger", &CustomFunctions::playWaveDigTrigger, 0x02, {}, kNoFlags},
        {"playZero", "playZero", &CustomFunctions::playZero, 0x3F, {}, kNoFlags},
        {"playHold", "playHold", &CustomFunctions::playHold, 0x32, {}, kNoFlags},
        {"wait", "wait", &CustomFunctions::wait, kEveryAwgKind, {}, kNoFlags},
        {"waitWave", "waitWave", &CustomFunctions::waitWave, 0x37, {}, kNoFlags},
        {"waitTrigger", "waitTrigger", &CustomFunctions::waitTrigger, 0x05, {}, kNoFlags},
        {"waitAnaTrigger", "waitAnaTrigger", &CustomFunctions::waitAnaTrigger, 0x05, {}, kNoFlags},
        {"waitDigTrigger", "waitDigTrigger", &CustomFunctions::waitDigTrigger, kEveryAwgKind, {}, kNoFlags},
        {"waitDIOTrigger", "waitDIOTrigger", &CustomFunctions::waitDIOTrigger, kEveryAwgKind, {}, kNoFlags},
        {"waitTandemTrigger", "waitTandemTrigger", &CustomFunctions::waitTandemTrigger, 0x3E, {}, kNoFlags},
        {"waitCntTrigger", "waitCntTrigger", &CustomFunctions::waitCntTrigger, 0x02, {}, kNoFlags},
        {"waitOscPhaseOfDemod", "waitDemodOscPhase", &CustomFunctions::waitDemodOscPhase, 0x01, {"waitDemodOscPhase"}, kNoFlags},
        {"waitDemodOscPhase", "waitDemodOscPhase", &CustomFunctions::waitDemodOscPhase, 0x01, {}, kNoFlags},
        {"waitSineOscPhase", "waitSineOscPhase", &CustomFunctions::waitSineOscPhase, 0x32, {}, kNoFlags},
        {"waitTimestamp", "waitTimestamp", &CustomFunctions::waitTimestamp, 0x02, {}, kNoFlags},
        {"resetOscPhase", "resetOscPhase", &CustomFunctions::resetOscPhase, 0x3E, {}, kNoFlags},
        {"setSinePhase", "setSinePhase", &CustomFunctions::setSinePhase, 0x32, {}, kNoFlags},
        {"incrementSinePhase", "incrementSinePhase", &CustomFunctions::incrementSinePhase, 0x32, {}, kNoFlags},
        {"waitDemodSample", "waitDemodSample", &CustomFunctions::waitDemodSample, 0x01, {}, kNoFlags},
        {"waitPlayQueueEmpty", "waitPlayQueueEmpty", &CustomFunctions::waitPlayQueueEmpty, 0x02, {}, kNoFlags},
        {"setTrigger", "setTrigger", &CustomFunctions::setTrigger, kEveryAwgKind, {}, kNoFlags},
        {"getTrigger", "getTrigger", &CustomFunctions::getTrigger, kEveryAwgKind, {"getDigTrigger", "getAnaTrigger"}, kNoFlags},
        {"getAnaTrigger", "getAnaTrigger", &CustomFunctions::getAnaTrigger, 0x05, {}, kNoFlags},
        {"getDigTrigger", "getDigTrigger", &CustomFunctions::getDigTrigger, kEveryAwgKind, {}, kNoFlags},
        {"setInt", "setInt", &CustomFunctions::setInt, 0x07, {}, kNoFlags},
        {"setDouble", "setDouble", &CustomFunctions::setDouble, 0x07, {}, kNoFlags},
        {"randomSeed", "randomSeed", &CustomFunctions::randomSeed, 0x37, {}, kNoFlags},
        {"generate", "generate", &CustomFunctions::generate, kEveryAwgKind, {}, kNoFlags},
        {"setUser", "setUserReg", &CustomFunctions::setUserReg, 0x3F, {"setUserReg"}, kNoFlags},
        {"getUser", "getUserReg", &CustomFunctions::getUserReg, 0x3F, {"getUserReg"}, kNoFlags},
        {"setUserReg", "setUserReg", &CustomFunctions::setUserReg, 0x3F, {}, kNoFlags},
        {"getUserReg", "getUserReg", &CustomFunctions::getUserReg, 0x3F, {}, kNoFlags},
        {"getSweeperLength", "getSweeperLength", &CustomFunctions::getSweeperLength, 0x05, {}, kNoFlags},
        {"setRate", "setRate", &CustomFunctions::setRate, 0x05, {}, kNoFlags},
        {"setPrecompClear", "setPrecompClear", &CustomFunctions::setPrecompClear, 0x02, {}, kNoFlags},
        {"setWaveDIO", "setWaveDIO", &CustomFunctions::setWaveDIO, 0x02, {}, kClaimsDioFirst},
        {"now", "now", &CustomFunctions::now, 0x05, {}, kNoFlags},
        {"at", "at", &CustomFunctions::at, 0x05, {}, kNoFlags},
        {"error", "error", &CustomFunctions::error, kEveryAwgKind, {}, kNoFlags},
        {"info", "info", &CustomFunctions::info, kEveryAwgKind, {}, kNoFlags},
        {"lock", "lock", &CustomFunctions::lock, 0x05, {}, kNoFlags},
        {"unlock", "unlock", &CustomFunctions::unlock, 0x05, {}, kNoFlags},
        {"sync", "sync", &CustomFunctions::sync, 0x37, {}, kNoFlags},
        {"getCnt", "getCnt", &CustomFunctions::getCnt, 0x02, {}, kNoFlags},
        {"waitQAResultTrigger", "waitQAResultTrigger", &CustomFunctions::waitQAResultTrigger, 0x04, {}, kNoFlags},
        {"getQAResult", "getQAResult", &CustomFunctions::getQAResult, 0x04, {}, kNoFlags},
        {"startQAResult", "startQAResult", &CustomFunctions::startQAResult, 0x04, {"startQA"}, kNoFlags},
        {"startQAMonitor", "startQAMonitor", &CustomFunctions::startQAMonitor, 0x04, {"startQA"}, kNoFlags},
        {"executeTableEntry", "executeTableEntry", &CustomFunctions::executeTableEntry, 0x32, {}, kNoFlags},
        {"setPRNGSeed", "setPRNGSeed", &CustomFunctions::setPRNGSeed, 0x32, {}, kNoFlags},
        {"getPRNGValue", "getPRNGValue", &CustomFunctions::getPRNGValue, 0x32, {}, kNoFlags},
        {"setPRNGRange", "setPRNGRange", &CustomFunctions::setPRNGRange, 0x32, {}, kNoFlags},
        {"startQA", "startQA", &CustomFunctions::startQA, 0x0C, {}, kNoFlags},
        {"resetRTLoggerTimestamp", "resetRTLoggerTimestamp", &CustomFunctions::resetRTLoggerTimestamp, 0x36, {}, kNoFlags},
        {"configFreqSweep", "configFreqSweep", &CustomFunctions::configFreqSweep, 0x38, {}, kNoFlags},
        {"setSweepStep", "setSweepStep", &CustomFunctions::setSweepStep, 0x38, {}, kNoFlags},
        {"setOscFreq", "setOscFreq", &CustomFunctions::setOscFreq, 0x38, {}, kNoFlags},
    };
    return table;
}

const BuiltinRegistration* CustomFunctions::findBuiltin(std::string_view name)
{
    // Built on first use, which the language makes thread-safe, and never
    // changed after: compiles on any thread read it without a lock. The
    // first row of a name wins.
    static const std::unordered_map<std::string_view, const BuiltinRegistration*> index = [] {
        std::unordered_map<std::string_view, const BuiltinRegistration*> rows;
        for (const BuiltinRegistration& row : registry()) {
            rows.emplace(row.name, &row);
        }
        return rows;
    }();
    const auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

}  // namespace velora
