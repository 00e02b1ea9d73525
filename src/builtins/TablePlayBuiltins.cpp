/*
 * Plays a table entry chosen by the DIO input or by a Tandem feedback source, through one WVFT
 * instruction with r0 as its register. Both functions shift their table code left by the device's
 * Tandem data shift. playWaveTandem also checks the source first, and only then stores the
 * optional second argument.
 */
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

// Shifted left by the Tandem data shift: the entry the DIO input selects.
constexpr int32_t kDioTableCode = 1;

}  // namespace

EvalResultsHandle CustomFunctions::playWaveDIO(const std::vector<EvalResultValue>& /*arguments*/,
                                               std::shared_ptr<Resources> /*scope*/)
{
    // The registry has claimed DIO triggering before the device check.
    auto result = makeEvalResults(VarType::eVOID);
    result->addAsm(asmCommands_->WVFT(kR0, kDioTableCode << deviceConstants_->tandemDataShift));
    return result;
}

EvalResultsHandle CustomFunctions::playWaveTandem(const std::vector<EvalResultValue>& arguments,
                                                  std::shared_ptr<Resources> scope)
{
    const EvalResultValue& sourceArgument = arguments.front();
    // The same message covers both a non-integer argument and a number that matches no feedback
    // source of this device kind.
    const auto noSource = [] { return ErrorMessages::text(msg::kInvalidTandemDataType); };
    const builtins::FeedbackSource* source = builtins::findFeedbackSource(
        *scope, config_->deviceType, builtins::rangedInt(sourceArgument, 0, noSource), false);
    auto result = makeEvalResults(VarType::eVOID);
    if (source == nullptr) {
        throw CustomFunctionsException(noSource(), ArgumentSet::of(0));
    }
    // The second argument is stored only after the source check, so a refused source throws before
    // any code is added.
    storeSecondArgument(arguments, result, scope, "playWaveTandem");
    result->addAsm(asmCommands_->WVFT(kR0, source->tableCode << deviceConstants_->tandemDataShift));
    return result;
}

}  // namespace velora
