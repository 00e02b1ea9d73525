#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/SequencerAddresses.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "frontend/Resources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"

#include <cmath>
#include <cstdint>

namespace velora {

using builtins::freshRegister;
using builtins::predefinedInt;
using builtins::waitsOnTriggerMasks;

namespace {

// A count of cycles as the register holds it: 32 bits without sign, written
// as the int of the same bits.
int32_t registerBits(int64_t count)
{
    return static_cast<int32_t>(static_cast<uint32_t>(count));
}

}  // namespace

EvalResultsHandle CustomFunctions::wait(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope)
{
    const EvalResultValue& cycles = arguments.front();
    if (cycles.valueKind == ValueKind::eBOOL) {
        warningCallback_(ErrorMessages::format(msg::kLogicalValueInsteadOfCycles, "wait"));
    }
    if (cycles.varType == VarType::eVAR) {
        auto result = makeEvalResults(VarType::eVOID);
        if (!waitsOnTriggerMasks(config_->deviceType)) {
            result->addAsm(asmCommands_->SUSER(cycles.reg, seqaddr::kWaitCycles));
            return result;
        }
        // The count at run time is the user's: the timer sequence's own
        // cycles are not taken off.
        const AsmRegister trigger = freshRegister();
        result->addAsmList(asmCommands_->ADDI(trigger, kR0, predefinedInt(*scope, "AWG_WAIT_TRIGGER")));
        result->addAsm(asmCommands_->SUSER(cycles.reg, seqaddr::kWaitTimer));
        result->addAsm(asmCommands_->WTRIG(trigger, trigger));
        return result;
    }
    return waitConstantCycles(cycles, *scope);
}

EvalResultsHandle CustomFunctions::waitConstantCycles(const EvalResultValue& cycles, Resources& scope)
{
    const double x = cycles.value.toDouble();
    // NaN compares false with everything: refuse it here rather than store
    // whatever integer it would truncate to.
    if (std::isnan(x) || x < 0) {
        throw CustomFunctionsValueException(ErrorMessages::text(msg::kWaitExpectsPositive), 0);
    }
    // Fails for counts the 32-bit register cannot hold, on every kind alike.
    const int32_t count = cycles.value.toInt();
    auto result = makeEvalResults(VarType::eVOID);
    if (!waitsOnTriggerMasks(config_->deviceType)) {
        const AsmRegister r1 = freshRegister();
        result->addAsmList(asmCommands_->ADDI(r1, kR0, count));
        result->addAsm(asmCommands_->SUSER(r1, seqaddr::kWaitCycles));
        return result;
    }
    const uint32_t overhead = deviceConstants_->waitOverhead;
    if (x <= overhead) {
        // Shorter than the timer sequence itself: wait with nops.
        for (int32_t i = 0; i < count; ++i) {
            result->addAsm(asmCommands_->NOP());
        }
        return result;
    }
    // In 64 bits: counts from 2^31 on are held by toInt as negative ints, and
    // taking the overhead off them must not overflow.
    const int64_t timerCount = static_cast<int64_t>(std::trunc(x)) - overhead;
    const AsmRegister r1 = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r1, kR0, predefinedInt(scope, "AWG_WAIT_TRIGGER")));
    const AsmRegister r2 = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r2, kR0, registerBits(timerCount)));
    result->addAsm(asmCommands_->SUSER(r2, seqaddr::kWaitTimer));
    result->addAsm(asmCommands_->WTRIG(r1, r1));
    return result;
}

EvalResultsHandle CustomFunctions::waitWave(const std::vector<EvalResultValue>& /*arguments*/,
                                            std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults(VarType::eVOID);
    result->addAsm(asmCommands_->WWVF());
    return result;
}

EvalResultsHandle CustomFunctions::waitPlayQueueEmpty(const std::vector<EvalResultValue>& /*arguments*/,
                                                      std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults(VarType::eVOID);
    result->addAsm(asmCommands_->WPRF());
    return result;
}

// Takes whatever it is given (its shape has no step): the arguments are
// neither counted nor read.
EvalResultsHandle CustomFunctions::waitTimestamp(const std::vector<EvalResultValue>& /*arguments*/,
                                                 std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults();
    result->addAsm(asmCommands_->ST(kR0, seqaddr::kTimestampWait));
    return result;
}

}  // namespace velora
