/*
 * Compiles getFeedback and getTandemData into sequencer code that leaves the word they read in a
 * fresh register. Both go through readFeedback. It matches the first argument to a FeedbackSource
 * by comparing it with predefined constants. On Tandem kinds it then stores an optional second
 * argument to a user register. Last it picks the load: LUNDEA kinds load their fixed Tandem
 * address, a source whose load address is 0 reads the DIO-triggered word, and any other source
 * loads from its own address.
 */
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

// Returns result unchanged unless the kind is in the Tandem mask and exactly two arguments were
// given. A constant second argument is first put into a fresh register by ADDI from R0; a variable
// one is stored from its own register.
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
    const AwgDeviceType kind = config_->deviceType;
    const EvalResultValue& sourceArgument = arguments.front();
    // The name sets both the error text and whether readout sources may match: getTandemData
    // leaves them out.
    const bool tandemOnly = std::string_view(name) == "getTandemData";
    const auto noSource = [tandemOnly] {
        return ErrorMessages::text(tandemOnly ? msg::kInvalidTandemDataType : msg::kInvalidFeedbackDataType);
    };
    const builtins::FeedbackSource* source =
        builtins::findFeedbackSource(*scope, kind, builtins::rangedInt(sourceArgument, 0, noSource), !tandemOnly);
    if (source == nullptr) {
        throw CustomFunctionsException(noSource(), ArgumentSet::of(0));
    }
    auto result = makeEvalResults();
    storeSecondArgument(arguments, result, scope, name);
    const AsmRegister r1 = freshRegister();
    // This test comes before the source's load address is looked at, so on LUNDEA kinds every
    // valid source loads the same address.
    if (isKindInMask(kind, awgmask::kLundea)) {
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
