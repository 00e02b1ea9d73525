/*
 * Generates code that sets and reads trigger bits. setTrigger sends a value to STRIG. getTrigger,
 * getDigTrigger and getAnaTrigger all go through readTriggerBits, which loads the trigger register
 * and masks it. For the digital and analog forms it also reduces the masked bits to 0 or 1. Input
 * masks come from predefined constants in the call's scope, named by family and input number.
 */
#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "frontend/Resources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/ErrorMessages.hpp"

#include <string>

namespace velora {

using builtins::freshRegister;
using builtins::predefinedInt;
using builtins::rangedInt;

namespace {

// The bit mask of trigger input 1 or 2 of a family ("AWG_DIG_TRIGGER",
// "AWG_ANA_TRIGGER").
int32_t inputMask(Resources& scope, const char* family, int32_t input)
{
    // For example, the family "AWG_ANA_TRIGGER" with input 2 looks up AWG_ANA_TRIGGER2.
    return predefinedInt(scope, family + std::to_string(input));
}

}  // namespace

EvalResultsHandle CustomFunctions::setTrigger(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults(VarType::eVOID);
    const EvalResultValue& value = arguments.front();
    // STRIG takes a register: a variable is used from its own register, and a constant is loaded
    // into a fresh one.
    if (value.varType == VarType::eVAR) {
        result->addAsm(asmCommands_->STRIG(value.reg));
        return result;
    }
    const AsmRegister r1 = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r1, kR0, value.value.toInt()));
    result->addAsm(asmCommands_->STRIG(r1));
    return result;
}

EvalResultsHandle CustomFunctions::getTrigger(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> /*scope*/)
{
    // The argument is used directly as the mask, with no range check. The empty prefix returns the
    // raw masked bits rather than 0 or 1.
    return readTriggerBits(arguments.front().value.toInt(), "");
}

EvalResultsHandle CustomFunctions::getDigTrigger(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope)
{
    const EvalResultValue& argument = arguments.front();
    // VESKA accepts the numbers of all eight inputs its front panel has.
    const bool veska = isKindInMask(config_->deviceType, awgmask::kVeska);
    const auto outOfRange = [veska] {
        return ErrorMessages::format(msg::kIndexMustBe, "getDigTrigger", veska ? "between 1 and 8" : "1 or 2");
    };
    // The accepted range is 1 to 8 on VESKA and 1 to 2 elsewhere. rangedInt refuses a non-integer
    // with the same message.
    const int32_t input = rangedInt(argument, 0, outOfRange);
    const int32_t lastInput = veska ? 8 : 2;
    if (input < 1 || input > lastInput) {
        throw CustomFunctionsException(outOfRange(), ArgumentSet::of(0));
    }
    // Only inputs 1 and 2 have a bit in the trigger register that a program
    // can name; inputs 3 to 8 read through the mask 0 and so give 0, rather
    // than bits this compiler cannot vouch for.
    const int32_t mask = input <= 2 ? inputMask(*scope, "AWG_DIG_TRIGGER", input) : 0;
    return readTriggerBits(mask, "dtzero");
}

EvalResultsHandle CustomFunctions::getAnaTrigger(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope)
{
    const EvalResultValue& argument = arguments.front();
    const auto outOfRange = [] { return ErrorMessages::format(msg::kIndexMustBe, "getAnaTrigger", "1 or 2"); };
    const int32_t input = rangedInt(argument, 0, outOfRange);
    // Both devices accept only analog inputs 1 and 2.
    if (input < 1 || input > 2) {
        throw CustomFunctionsException(outOfRange(), ArgumentSet::of(0));
    }
    return readTriggerBits(inputMask(*scope, "AWG_ANA_TRIGGER", input), "atzero");
}

EvalResultsHandle CustomFunctions::readTriggerBits(int32_t mask, const std::string& labelPrefix) const
{
    const AsmRegister r1 = freshRegister();
    const AsmRegister r2 = freshRegister();
    auto result = makeEvalResults();
    // The mask goes into r2 so that after ANDR, r1 holds the trigger bits masked by it.
    result->addAsmList(asmCommands_->ADDI(r2, kR0, mask));
    result->addAsm(asmCommands_->LTRIG(r1));
    result->addAsm(asmCommands_->ANDR(r1, r2));
    if (!labelPrefix.empty()) {
        // Any selected bit set makes the result 1.
        const std::string zero = Resources::newLabel(labelPrefix);
        // BRZ skips setRegisterOne when r1 is zero, so r1 ends as 0 or 1. For example, mask 2 with
        // trigger bits 3 gives 2 and then 1. newLabel keeps the label distinct across calls.
        result->addAsmList(std::vector<Asm>{asmCommands_->BRZ(r1, zero, false), asmCommands_->setRegisterOne(r1),
                                             asmCommands_->label(zero)});
    }
    result->setRegister(VarType::eVAR, r1);
    return result;
}

}  // namespace velora
