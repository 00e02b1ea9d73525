/*
 * Generates code for the sequencer-control built-ins: locking and unlocking a waveform, sync, the
 * sequencer ID, the rate, precompensation clear, random seeding and the real-time logger reset.
 * lock, unlock, setRate and setPrecompClear emit placeholders through placeholderResult. Each
 * result carries the placeholder's node, so the planner can find it in the graph. The others put
 * instructions straight into a fresh EvalResults, or, for randomSeed, none at all. lock and unlock
 * share lockOrUnlock, which looks the waveform up in the wavetable front and ties it to the
 * placeholder node.
 */
#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/SequencerAddresses.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "frontend/Resources.hpp"
#include "image/WaveformFront.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableFront.hpp"

#include <cstdint>
#include <random>

namespace velora {

using builtins::freshRegister;

namespace {

// A result whose only code is the placeholder and whose Node link is the
// placeholder's node, so that the planner finds it in the graph.
EvalResultsHandle placeholderResult(const Asm& placeholder)
{
    auto result = makeEvalResults();
    // The node is set on the result, not only on the placeholder Asm, because the planner finds
    // the result through this link.
    result->node = placeholder.node;
    result->addAsm(placeholder);
    return result;
}

}  // namespace

EvalResultsHandle CustomFunctions::lock(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> /*scope*/)
{
    return lockOrUnlock(arguments, true);
}

EvalResultsHandle CustomFunctions::unlock(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> /*scope*/)
{
    return lockOrUnlock(arguments, false);
}

// The first argument's value is taken as the waveform name, and an unknown name throws with that
// name. followIdentity then ties the placeholder node, the device index and the waveform to the
// argument's identity, and records the use as by name.
EvalResultsHandle CustomFunctions::lockOrUnlock(const std::vector<EvalResultValue>& arguments,
                                                bool locking)
{
    const std::string name = arguments.front().value.toString();
    const std::shared_ptr<WaveformFront> wave = wavetableFront_->getWaveform(name);
    if (!wave) {
        throw CustomFunctionsValueException(ErrorMessages::format(msg::kWaveformDoesNotExist, name), 0);
    }
    const Asm entry = locking ? asmCommands_->placeholderLock(*wave, config_->deviceIndex)
                              : asmCommands_->placeholderUnlock(*wave, config_->deviceIndex);
    followIdentity(entry.node, static_cast<std::size_t>(config_->deviceIndex), wave, arguments.front().identity,
                   WaveUse::eNames);
    return placeholderResult(entry);
}

EvalResultsHandle CustomFunctions::sync(const std::vector<EvalResultValue>& /*arguments*/,
                                        std::shared_ptr<Resources> scope)
{
    // The result is void and holds only the code that appendSync adds.
    auto result = makeEvalResults(VarType::eVOID);
    return appendSync(result, scope);
}

EvalResultsHandle CustomFunctions::setID(const std::vector<EvalResultValue>& arguments,
                                         std::shared_ptr<Resources> /*scope*/)
{
    const EvalResultValue& id = arguments.front();
    auto result = makeEvalResults();
    // SDI takes a register: a variable id is used from its own register, and a constant is first
    // loaded into a fresh one.
    if (id.varType == VarType::eVAR) {
        result->addAsm(asmCommands_->SDI(id.reg));
    } else {
        const AsmRegister r1 = freshRegister();
        result->addAsmList(asmCommands_->ADDI(r1, kR0, id.value.toInt()));
        result->addAsm(asmCommands_->SDI(r1));
    }
    return result;
}

EvalResultsHandle CustomFunctions::setRate(const std::vector<EvalResultValue>& arguments,
                                           std::shared_ptr<Resources> /*scope*/)
{
    // The planner checks the rate against the plays it reaches.
    return placeholderResult(asmCommands_->placeholderRate(arguments.front().value.toInt()));
}

EvalResultsHandle CustomFunctions::setPrecompClear(const std::vector<EvalResultValue>& arguments,
                                                   std::shared_ptr<Resources> /*scope*/)
{
    // Any nonzero value becomes 1, so setPrecompClear(5) and setPrecompClear(1) emit the same
    // placeholder.
    const uint32_t clear = arguments.front().value.toInt() != 0 ? 1 : 0;
    return placeholderResult(asmCommands_->placeholderSetPrecomp(clear));
}

EvalResultsHandle CustomFunctions::randomSeed(const std::vector<EvalResultValue>& /*arguments*/,
                                              std::shared_ptr<Resources> /*scope*/)
{
    // From here on the random waveform functions differ from compile to
    // compile.
    std::random_device source;
    // Two draws from random_device build one 64-bit seed. The first draw is shifted into the high
    // 32 bits, and the low 32 bits of the second fill the rest.
    const uint64_t high = source();
    const uint64_t low = source();
    // The engine is reached through Resources::randomEngine(), not through the call's scope.
    Resources::randomEngine().seed((high << 32) | (low & 0xffffffffu));
    // No instruction is emitted: the seed affects only values computed while compiling.
    return makeEvalResults();
}

EvalResultsHandle CustomFunctions::resetRTLoggerTimestamp(const std::vector<EvalResultValue>& /*arguments*/,
                                                          std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults(VarType::eVOID);
    // MELKD devices use their own reset address; every other kind uses the common one.
    const uint32_t address =
        isKindInMask(config_->deviceType, awgmask::kMelkd) ? seqaddr::kLoggerResetMelkd : seqaddr::kLoggerReset;
    // The reset is a single store of r0 to the chosen address.
    result->addAsm(asmCommands_->ST(kR0, address));
    return result;
}

}  // namespace velora
