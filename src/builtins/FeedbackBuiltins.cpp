#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/SequencerAddresses.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/FeedbackSources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

using builtins::freshRegister;
using builtins::isUnboundParameter;

EvalResultsHandle CustomFunctions::storeSecondArgument(const std::vector<EvalResultValue>& arguments,
                                                       EvalResultsHandle result,
                                                       const std::shared_ptr<Resources>& /*scope*/,
                                                       const char* name)
{
    const AwgDeviceType kind = config_->deviceType;
    const bool passesSecondArgument = isKindInMask(kind, awgmask::kTandem);
    if (!passesSecondArgument || arguments.size() != 2) {
        return result;
    }
    const EvalResultValue& second = arguments[1];
    AsmRegister reg = second.reg;
    if (second.varType != VarType::eVAR) {
        reg = freshRegister();
        result->addAsmList(asmCommands_->ADDI(reg, kR0, builtins::intArgument(second, 1, name)));
    }
    result->addAsm(asmCommands_->SUSER(reg, seqaddr::kSecondArgument));
    return result;
}

EvalResultsHandle CustomFunctions::getFeedback(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope)
{
    return readFeedback(arguments, scope, "getFeedback");
}

EvalResultsHandle CustomFunctions::getTandemData(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope)
{
    return readFeedback(arguments, scope, "getTandemData");
}

EvalResultsHandle CustomFunctions::readFeedback(const std::vector<EvalResultValue>& arguments,
                                                const std::shared_ptr<Resources>& scope, const char* name)
{
    claimExternalTriggering(kTandemTriggering);
    const AwgDeviceType kind = config_->deviceType;
    const std::size_t count = arguments.size();
    if (isKindInMask(kind, awgmask::kMelkd)) {
        if (count != 1) {
            throw CustomFunctionsException(ErrorMessages::format(msg::kWaveformFunctionArgumentCount, name, 1, count));
        }
    } else if (count != 1 && count != 2) {
        throw CustomFunctionsException(
            ErrorMessages::format(msg::kWaveformFunctionExpectsEitherCount, name, 1, 2, count));
    }
    const EvalResultValue& sourceArgument = arguments.front();
    if (sourceArgument.varType != VarType::eCONST) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsConst, name));
    }
    const bool tandemOnly = std::string_view(name) == "getTandemData";
    const auto noSource = [tandemOnly] {
        return ErrorMessages::text(tandemOnly ? msg::kInvalidTandemDataType : msg::kInvalidFeedbackDataType);
    };
    const builtins::FeedbackSource* source =
        builtins::findFeedbackSource(*scope, kind, builtins::rangedInt(sourceArgument, 0, noSource), !tandemOnly);
    if (source == nullptr && !isUnboundParameter(sourceArgument)) {
        throw CustomFunctionsException(noSource());
    }
    auto result = makeEvalResults();
    storeSecondArgument(arguments, result, scope, name);
    const AsmRegister r1 = freshRegister();
    if (source == nullptr) {
        // A parameter's source is checked where a call binds it; the body
        // only needs the register the data would arrive in.
    } else if (isKindInMask(kind, awgmask::kLundea)) {
        result->addAsm(asmCommands_->LD(r1, seqaddr::kLundeaTandem));
    } else if (source->loadAddress == 0) {
        result->addAsm(asmCommands_->LDIOTRIG(r1));
    } else {
        result->addAsm(asmCommands_->LD(r1, source->loadAddress));
    }
    result->setRegister(VarType::eVAR, r1);
    return result;
}

}  // namespace velora
