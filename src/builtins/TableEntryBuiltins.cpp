#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/FeedbackSources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

namespace {

// Shifted left by the Tandem data shift: the entry index is in the register.
constexpr int32_t kIndexFromRegisterCode = 2;

}  // namespace

EvalResultsHandle CustomFunctions::executeTableEntry(const std::vector<EvalResultValue>& arguments,
                                                     std::shared_ptr<Resources> scope)
{
    auto result = makeEvalResults(VarType::eVOID);
    storeSecondArgument(arguments, result, scope, "executeTableEntry");
    // Only the entry and the optional second value are read: further
    // arguments are left alone.
    const EvalResultValue& entry = arguments.front();
    const int32_t shift = deviceConstants_->tandemDataShift;
    const bool constant = entry.varType == VarType::eCONST || entry.varType == VarType::eCVAR;
    const auto converted = constant ? convertedInt(entry.value) : std::nullopt;
    if (constant && !converted) {
        // Beyond 32 bits: no source and no index either.
        throw CustomFunctionsValueException(ErrorMessages::text(msg::kExecuteTableEntryInvalidIndex), 0);
    }
    if (entry.varType == VarType::eCONST) {
        // A cvar is always an index: only a const can name a source.
        const builtins::FeedbackSource* source =
            builtins::findFeedbackSource(*scope, config_->deviceType, *converted, true);
        if (source != nullptr) {
            if (source->tableCode == 0) {
                throw CustomFunctionsException(ErrorMessages::text(msg::kExecuteTableEntryInvalidConstant),
                                               ArgumentSet::of(0));
            }
            result->addAsm(asmCommands_->WVFT(kR0, source->tableCode << shift));
            return result;
        }
    }
    if (entry.varType == VarType::eVAR) {
        result->addAsm(asmCommands_->WVFT(entry.reg, kIndexFromRegisterCode << shift));
        return result;
    }
    // A const or cvar from here on, whose number converted.
    const int32_t index = converted.value();
    if (index < 0 || index > (1 << shift) - 1) {
        throw CustomFunctionsException(ErrorMessages::text(msg::kExecuteTableEntryInvalidIndex), ArgumentSet::of(0));
    }
    result->addAsm(asmCommands_->WVFT(kR0, index));
    return result;
}

}  // namespace velora
