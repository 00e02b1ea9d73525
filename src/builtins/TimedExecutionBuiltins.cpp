/*
 * Generates code for timed execution. now stores r0 to the time-reference address. at writes a
 * target time and then waits on the time trigger, whose mask it looks up as AWG_TIME_TRIGGER in
 * the call's scope.
 */
#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/SequencerAddresses.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "frontend/Resources.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

using builtins::freshRegister;
using builtins::predefinedInt;

EvalResultsHandle CustomFunctions::now(const std::vector<EvalResultValue>& /*arguments*/,
                                       std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults();
    result->addAsm(asmCommands_->SUSER(kR0, seqaddr::kTimeReference));
    return result;
}

EvalResultsHandle CustomFunctions::at(const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope)
{
    const EvalResultValue& time = arguments.front();
    // A logical value is still accepted, with a warning, and its integer value is used as the
    // cycle count.
    if (time.valueKind == ValueKind::eBOOL) {
        warningCallback_(ErrorMessages::format(msg::kLogicalValueInsteadOfCycles, "at"));
    }
    auto result = makeEvalResults();
    // A variable time is stored from its register; a constant is first loaded into a fresh one.
    if (time.varType == VarType::eVAR) {
        result->addAsm(asmCommands_->SUSER(time.reg, seqaddr::kTargetTime));
    } else {
        const AsmRegister r1 = freshRegister();
        result->addAsmList(asmCommands_->ADDI(r1, kR0, time.value.toInt()));
        result->addAsm(asmCommands_->SUSER(r1, seqaddr::kTargetTime));
    }
    const AsmRegister trigger = freshRegister();
    result->addAsmList(asmCommands_->ADDI(trigger, kR0, predefinedInt(*scope, "AWG_TIME_TRIGGER")));
    // One register serves as both mask and state, the same form appendWaitUntilSet emits, so the
    // wait is for the time-trigger bit to be set.
    result->addAsm(asmCommands_->WTRIG(trigger, trigger));
    return result;
}

}  // namespace velora
