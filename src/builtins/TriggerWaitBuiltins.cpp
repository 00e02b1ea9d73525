/*
 * Generates code for the wait-for-trigger built-ins. Most of them check an input number and look
 * up a predefined constant in the call's scope by a name built from it. Each then emits either a
 * WTRIG on a mask and state held in fresh registers, or a clearTrigger on an input index.
 * appendWaitUntilSet covers waits where the state equals the mask, and appendWaitOnInput covers
 * index-based waits. The device kind picks between the two forms through waitsOnTriggerMasks and
 * the VESKA mask.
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
using builtins::waitsOnTriggerMasks;

namespace {

bool inRange(int32_t n, int32_t first, int32_t last)
{
    return n >= first && n <= last;
}

// For example, ("AWG_CNT_TRIGGER", 1, "_INDEX") gives AWG_CNT_TRIGGER1_INDEX.
std::string indexedName(const char* prefix, int32_t n, const char* suffix = "")
{
    return prefix + std::to_string(n) + suffix;
}

}  // namespace

// One register is both mask and state, so the wait is for every masked bit to read 1, with a
// single ADDI.
void CustomFunctions::appendWaitUntilSet(EvalResults& result, int32_t mask) const
{
    const AsmRegister r1 = freshRegister();
    result.addAsmList(asmCommands_->ADDI(r1, kR0, mask));
    result.addAsm(asmCommands_->WTRIG(r1, r1));
}

// This form takes an input index, not a bit mask, and emits a single clearTrigger for it.
void CustomFunctions::appendWaitOnInput(EvalResults& result, Resources& scope, const std::string& indexName) const
{
    result.addAsm(asmCommands_->clearTrigger(predefinedInt(scope, indexName)));
}

EvalResultsHandle CustomFunctions::waitTrigger(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults(VarType::eVOID);
    // Mask and state are read as ints with no range check.
    const int32_t mask = arguments[0].value.toInt();
    const int32_t state = arguments[1].value.toInt();
    // When state equals mask a single register is enough. For example, mask 3 with state 3 emits
    // one ADDI, while mask 3 with state 1 emits two.
    if (state == mask) {
        appendWaitUntilSet(*result, mask);
        return result;
    }
    const AsmRegister r1 = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r1, kR0, mask));
    const AsmRegister r2 = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r2, kR0, state));
    result->addAsm(asmCommands_->WTRIG(r1, r2));
    return result;
}

EvalResultsHandle CustomFunctions::waitAnaTrigger(const std::vector<EvalResultValue>& arguments,
                                                  std::shared_ptr<Resources> scope)
{
    auto result = makeEvalResults(VarType::eVOID);
    const auto outOfRange = [] { return ErrorMessages::format(msg::kIndexMustBe, "waitAnaTrigger", "1 or 2"); };
    const int32_t input = rangedInt(arguments[0], 0, outOfRange);
    if (!inRange(input, 1, 2)) {
        throw CustomFunctionsException(outOfRange(), ArgumentSet::of(0));
    }
    const int32_t mask = predefinedInt(*scope, indexedName("AWG_ANA_TRIGGER", input));
    const AsmRegister r1 = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r1, kR0, mask));
    const AsmRegister r2 = freshRegister();
    // A true second argument waits for the input high (state equal to the mask); false waits for
    // it low (state 0).
    result->addAsmList(asmCommands_->ADDI(r2, kR0, arguments[1].value.toBool() ? mask : 0));
    result->addAsm(asmCommands_->WTRIG(r1, r2));
    return result;
}

EvalResultsHandle CustomFunctions::waitDigTrigger(const std::vector<EvalResultValue>& arguments,
                                                  std::shared_ptr<Resources> scope)
{
    // MELKA and MELKD also take the state to wait for.
    const bool masks = waitsOnTriggerMasks(config_->deviceType);
    const EvalResultValue& inputArgument = arguments.front();
    auto result = makeEvalResults(VarType::eVOID);
    const auto outOfRange = [masks] {
        return ErrorMessages::format(msg::kIndexMustBe, "waitDigTrigger", masks ? "1 or 2" : "either 1 or 2");
    };
    const int32_t input = rangedInt(inputArgument, 0, outOfRange);
    if (!inRange(input, 1, 2)) {
        throw CustomFunctionsException(outOfRange(), ArgumentSet::of(0));
    }
    // Devices that do not wait on masks never read the second argument; they wait on the input's
    // index instead.
    if (!masks) {
        appendWaitOnInput(*result, *scope, indexedName("AWG_DIG_TRIGGER", input, "_INDEX"));
        return result;
    }
    const int32_t mask = predefinedInt(*scope, indexedName("AWG_DIG_TRIGGER", input));
    const AsmRegister r1 = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r1, kR0, mask));
    // For the low state r0 supplies the zero, so a second ADDI is not needed.
    result->addAsm(asmCommands_->WTRIG(r1, arguments[1].value.toBool() ? r1 : kR0));
    return result;
}

EvalResultsHandle CustomFunctions::waitDIOTrigger(const std::vector<EvalResultValue>& /*arguments*/,
                                                  std::shared_ptr<Resources> scope)
{
    auto result = makeEvalResults(VarType::eVOID);
    // Mask devices wait for the DIO trigger bit; the others wait on its index.
    if (waitsOnTriggerMasks(config_->deviceType)) {
        appendWaitUntilSet(*result, predefinedInt(*scope, "AWG_MAP_TRIGGER"));
    } else {
        appendWaitOnInput(*result, *scope, "AWG_MAP_TRIGGER_INDEX");
    }
    return result;
}

EvalResultsHandle CustomFunctions::waitTandemTrigger(const std::vector<EvalResultValue>& /*arguments*/,
                                                     std::shared_ptr<Resources> scope)
{
    auto result = makeEvalResults(VarType::eVOID);
    if (waitsOnTriggerMasks(config_->deviceType)) {
        appendWaitUntilSet(*result, predefinedInt(*scope, "AWG_MAP_TRIGGER"));
    } else if (isKindInMask(config_->deviceType, awgmask::kVeska)) {
        // VESKA receives Tandem triggers on the input that DIO uses elsewhere.
        appendWaitOnInput(*result, *scope, "AWG_MAP_TRIGGER_INDEX");
    } else {
        // Every other kind waits on the Tandem trigger index.
        appendWaitOnInput(*result, *scope, "AWG_TANDEM_TRIGGER_INDEX");
    }
    return result;
}

EvalResultsHandle CustomFunctions::waitCntTrigger(const std::vector<EvalResultValue>& arguments,
                                                  std::shared_ptr<Resources> scope)
{
    auto result = makeEvalResults(VarType::eVOID);
    // Counters are numbered 0 and 1, unlike the inputs, which start at 1.
    const auto outOfRange = [] { return ErrorMessages::format(msg::kIndexMustBe, "waitCntTrigger", "either 0 or 1"); };
    const int32_t counter = rangedInt(arguments.front(), 0, outOfRange);
    if (!inRange(counter, 0, 1)) {
        throw CustomFunctionsException(outOfRange(), ArgumentSet::of(0));
    }
    appendWaitOnInput(*result, *scope, indexedName("AWG_CNT_TRIGGER", counter, "_INDEX"));
    return result;
}

EvalResultsHandle CustomFunctions::waitQAResultTrigger(const std::vector<EvalResultValue>& /*arguments*/,
                                                       std::shared_ptr<Resources> scope)
{
    auto result = makeEvalResults(VarType::eVOID);
    // Always waits on the mask of AWG_DEMOD_TRIGGER2; the call takes no number.
    appendWaitUntilSet(*result, predefinedInt(*scope, "AWG_DEMOD_TRIGGER2"));
    return result;
}

EvalResultsHandle CustomFunctions::waitDemodOscPhase(const std::vector<EvalResultValue>& arguments,
                                                     std::shared_ptr<Resources> scope)
{
    auto result = makeEvalResults(VarType::eVOID);
    const auto outOfRange = [] {
        return ErrorMessages::format(msg::kIndexMustBe, "waitDemodOscPhase", "between 1 and 8");
    };
    const int32_t demodulator = rangedInt(arguments.front(), 0, outOfRange);
    // Demodulators are numbered 1 to 8; this refusal is a CustomFunctionsValueException on
    // argument 0.
    if (!inRange(demodulator, 1, 8)) {
        throw CustomFunctionsValueException(outOfRange(), 0);
    }
    appendWaitUntilSet(*result, predefinedInt(*scope, indexedName("AWG_DEMOD_TRIGGER", demodulator)));
    return result;
}

EvalResultsHandle CustomFunctions::waitDemodSample(const std::vector<EvalResultValue>& arguments,
                                                   std::shared_ptr<Resources> scope)
{
    const EvalResultValue& argument = arguments.front();
    auto result = makeEvalResults(VarType::eVOID);
    const auto outOfRange = [] { return ErrorMessages::format(msg::kIndexMustBe, "waitDemodSample", "between 1 and 8"); };
    const int32_t demodulator = rangedInt(argument, 0, outOfRange);
    if (!inRange(demodulator, 1, 8)) {
        throw CustomFunctionsValueException(outOfRange(), 0);
    }
    const int32_t mask = predefinedInt(*scope, indexedName("AWG_DEMODRATE_TRIGGER", demodulator));
    const AsmRegister r1 = freshRegister();
    const AsmRegister r2 = freshRegister();
    const AsmRegister r3 = freshRegister();
    // r1 and r2 both hold the mask and r3 holds zero, so the first WTRIG waits for the bit to rise
    // and the second for it to fall.
    result->addAsmList(asmCommands_->ADDI(r1, kR0, mask));
    result->addAsmList(asmCommands_->ADDI(r2, kR0, mask));
    result->addAsmList(asmCommands_->ADDI(r3, kR0, 0));
    // A new sample is one rise and fall of the input.
    result->addAsm(asmCommands_->WTRIG(r1, r2));
    result->addAsm(asmCommands_->WTRIG(r1, r3));
    return result;
}

EvalResultsHandle CustomFunctions::waitSineOscPhase(const std::vector<EvalResultValue>& arguments,
                                                    std::shared_ptr<Resources> scope)
{
    auto result = makeEvalResults(VarType::eVOID);
    // Outside VESKA the argument is never read, and any value waits on the single generator.
    if (!isKindInMask(config_->deviceType, awgmask::kVeska)) {
        // One sine generator per sequencer: it has no number.
        appendWaitOnInput(*result, *scope, "AWG_DEMOD_TRIGGER1_INDEX");
        return result;
    }
    const EvalResultValue& argument = arguments.front();
    const auto outOfRange = [] { return ErrorMessages::format(msg::kIndexMustBe, "waitSineOscPhase", "1 or 2"); };
    const int32_t generator = rangedInt(argument, 0, outOfRange);
    if (!inRange(generator, 1, 2)) {
        throw CustomFunctionsValueException(outOfRange(), 0);
    }
    appendWaitOnInput(*result, *scope, indexedName("AWG_DEMOD_TRIGGER", generator, "_INDEX"));
    return result;
}

}  // namespace velora
