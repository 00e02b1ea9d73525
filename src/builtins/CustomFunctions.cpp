#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/ShapeCheck.hpp"
#include "frontend/EffectJournal.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/ChannelGrouping.hpp"
#include "support/ErrorMessages.hpp"
#include "support/ScopeExit.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"

#include <boost/numeric/conversion/converter_policies.hpp>

#include <algorithm>
#include <stdexcept>

namespace velora {

namespace {

// A call with an unbound parameter warns about a stand-in value: its call
// warns with the bound one.
Reporter unlessUnbound(Reporter warning, const bool& unboundCall)
{
    return [warning = std::move(warning), &unboundCall](const std::string& text) {
        if (!unboundCall && warning) {
            warning(text);
        }
    };
}

// The positions of the arguments whose values wait for a call.
ArgumentSet unboundPositions(const std::vector<EvalResultValue>& arguments)
{
    ArgumentSet unbound;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (isUnbound(arguments[i].valueKind)) {
            unbound = unbound.with(static_cast<int64_t>(i));
        }
    }
    return unbound;
}

bool anyUnbound(const std::vector<EvalResultValue>& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const EvalResultValue& argument) { return isUnbound(argument.valueKind); });
}

bool listsWaves(CallShape shape)
{
    return std::any_of(shape.begin(), shape.end(),
                       [](const ShapeStep& step) { return step.check == ShapeStep::Check::PlayWaves; });
}

// What a call with unbound arguments yields: what the call that binds them
// yields, a value of the callable's kind (none for a callable that gives
// none), whose value only that call knows. Only a definition evaluated
// alone has such calls, and its code is dropped: a var stands in R0 and
// takes no register.
EvalResultsHandle unboundResult(VarType type)
{
    auto result = makeEvalResults();
    if (type == VarType::eNOTYPE) {
        return result;
    }
    const bool text = type == VarType::eSTRING || type == VarType::eWAVE;
    const AsmRegister reg = type == VarType::eVAR ? kR0 : AsmRegister(-1);
    result->setValue({type, ValueKind::eARG, text ? Value(std::string()) : Value(int32_t{0}), reg});
    return result;
}

}  // namespace

CustomFunctions::CustomFunctions(const AWGCompilerConfig& config, const DeviceConstants& deviceConstants,
                                 std::shared_ptr<WavetableFront> wavetableFront,
                                 std::shared_ptr<WaveformGenerator> waveformGenerator,
                                 std::shared_ptr<AsmCommands> asmCommands, Reporter warning)
    : nodes_(config.deviceType, config.deviceOptions),
      config_(&config),
      deviceConstants_(&deviceConstants),
      wavetableFront_(std::move(wavetableFront)),
      localWavetableFront_(std::make_shared<WavetableFront>(deviceConstants, static_cast<int32_t>(config.waveBase),
                                                            static_cast<uint64_t>(config.waveCacheSize),
                                                            config.waveCacheDir)),
      waveformGenerator_(std::move(waveformGenerator)),
      asmCommands_(std::move(asmCommands)),
      nodeWriter_({config.deviceType, config.channelGrouping, config.awgIndex, config.deviceIndex}, nodes_,
                  *asmCommands_, unlessUnbound(warning, unboundCall_), [this] { return getSampleRate(); },
                  [this](const EvalResultsHandle& result, const std::shared_ptr<Resources>& scope) {
                      appendSync(result, scope);
                  }),
      warningCallback_(unlessUnbound(std::move(warning), unboundCall_))
{
}

EvalResultsHandle CustomFunctions::call(const std::string& name,
                                        const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope)
{
    const BuiltinRegistration* builtin = findBuiltin(name);
    EvalResultsHandle result = builtin != nullptr ? callBuiltin(*builtin, arguments, std::move(scope))
                               : mathCompiler_.isFunction(name, arguments.size(), false)
                                   ? callMathFunction(name, arguments)
                                   : callWaveformGenerator(name, arguments, std::move(scope));
    return result ? result : makeEvalResults();
}

EvalResultsHandle CustomFunctions::callBuiltin(const BuiltinRegistration& row,
                                               const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope)
{
    warnIfDeprecated(row);
    if (config_->fifoPlayMode && row.has(kFifoRestricted)) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionDeprecatedForFifo, std::string(row.name)));
    }
    admitBuiltin(row);
    // An unbound argument has its parameter's kind: what the count and kinds
    // refuse, no value mends, so it is said where the call stands.
    const bool shaped = checkShape(row.shape, row.handler, arguments, shapeContext());
    const ArgumentSet unbound = unboundPositions(arguments);
    if (unbound.empty()) {
        return runBuiltin(row, arguments, std::move(scope));
    }
    // A bound argument can decide a refusal the definition reports, and so
    // can a play's list as written: where its waves run out of channels, or
    // the rate it plays at without one.
    const bool anyBound = std::any_of(arguments.begin(), arguments.end(),
                                      [](const EvalResultValue& argument) { return !isUnbound(argument.valueKind); });
    if (shaped && (anyBound || listsWaves(row.shape)) && !row.has(kWaitsForValues)) {
        runUnbound(row, arguments, std::move(scope), unbound);
    }
    return unboundResult(row.result);
}

bool CustomFunctions::isFunction(const std::string& name) const
{
    return findBuiltin(name) != nullptr || mathCompiler_.isFunction(name, 0, true) ||
           waveformGenerator_->isFunction(name);
}

void CustomFunctions::checkDevice(std::string_view name, AwgDeviceMask allowedKinds) const
{
    const auto kind = static_cast<AwgDeviceMask>(config_->deviceType);
    if ((kind & allowedKinds) != kind) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionNotOnDevice, std::string(name),
                                                             awgDeviceTypeToString(config_->deviceType)));
    }
}

EvalResultsHandle CustomFunctions::appendSync(EvalResultsHandle result,
                                              const std::shared_ptr<Resources>& /*scope*/) const
{
    // The other kinds keep their cores in step without a sync.
    if (isKindInMask(config_->deviceType, awgmask::kVeska)) {
        result->addAsm(asmCommands_->syncViaUserRegister());
    } else if (isKindInMask(config_->deviceType, awgmask::kMelka)) {
        const Asm sync = asmCommands_->placeholderSyncBrenlo();
        result->node = sync.node;
        result->addAsm(sync);
    }
    return result;
}

void CustomFunctions::admitBuiltin(const BuiltinRegistration& row)
{
    if (row.has(kClaimsDioFirst)) {
        claimExternalTriggering(kDioTriggering);
    }
    checkDevice(row.handler, row.allowedKinds);
    if (!row.body) {
        throw CustomFunctionsException("built-in function '" + std::string(row.name) +
                                       "' is not available yet in this compiler");
    }
    if (row.has(kClaimsDio)) {
        claimExternalTriggering(kDioTriggering);
    }
    if (row.has(kClaimsTandem)) {
        claimExternalTriggering(kTandemTriggering);
    }
    if (config_->channelGrouping > 1 && row.has(kSingleCoreOnly)) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionNotInMultiCore, std::string(row.handler)));
    }
    if (config_->channelGrouping > 1 && row.has(kNoChannelGrouping)) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kNotInChannelGrouping, std::string(row.handler),
                                                             channelGroupingToString(*config_)));
    }
}

EvalResultsHandle CustomFunctions::runBuiltin(const BuiltinRegistration& row,
                                              const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope)
{
    // A built-in converts its numbers with Value::toInt and toDouble; where
    // it names no message for a number that does not convert, the failure
    // becomes a value error at that argument, not the conversion's own text.
    try {
        return (this->*row.body)(arguments, std::move(scope));
    } catch (const boost::numeric::bad_numeric_cast&) {
        builtins::rethrowAtUnconvertedArgument(arguments, std::string(row.name), builtins::Unconverted::OutOfRange);
    } catch (const std::out_of_range&) {
        builtins::rethrowAtUnconvertedArgument(arguments, std::string(row.name), builtins::Unconverted::OutOfRange);
    } catch (const std::invalid_argument&) {
        builtins::rethrowAtUnconvertedArgument(arguments, std::string(row.name), builtins::Unconverted::NotANumber);
    }
}

void CustomFunctions::runUnbound(const BuiltinRegistration& row, const std::vector<EvalResultValue>& arguments,
                                 std::shared_ptr<Resources> scope, ArgumentSet unbound)
{
    // What the body does with the stand-ins (node records, wave indices and
    // names, cache claims, waves) is taken back as soon as it ends, so that
    // no later call of the definition meets a claim no value made; its
    // warnings are the binding call's to give.
    const bool enclosing = unboundCall_;
    unboundCall_ = true;
    const ScopeExit restore([this, enclosing] { unboundCall_ = enclosing; });
    const effectJournal::Pass standIns;
    // The body runs on the stand-ins for its own refusals: one that the
    // bound arguments decide alone holds for every call, while one that an
    // unbound argument decides, or that names no argument, is the binding
    // call's to make.
    const auto decidedAlone = [&unbound](ArgumentSet decidedBy) {
        return !decidedBy.empty() && !decidedBy.intersects(unbound);
    };
    try {
        runBuiltin(row, arguments, std::move(scope));
    } catch (const CustomFunctionsValueException& e) {
        if (decidedAlone(e.decidedBy)) {
            throw;
        }
    } catch (const CustomFunctionsException& e) {
        if (decidedAlone(e.decidedBy)) {
            throw;
        }
    } catch (const WavetableException&) {
        // A wave the stand-ins named: the wave table names no argument.
    }
}

void CustomFunctions::warnIfDeprecated(const BuiltinRegistration& row) const
{
    const std::size_t count = row.replacementCount();
    if (count == 0) {
        return;
    }
    const std::string name(row.name);
    const std::string first(row.replacements[0]);
    if (count == 1) {
        warningCallback_(ErrorMessages::format(msg::kFunctionDeprecatedUseOther, name, first));
    } else {
        warningCallback_(ErrorMessages::format(msg::kFunctionDeprecatedUseOneOfTwo, name, first,
                                               std::string(row.replacements[1])));
    }
}

void CustomFunctions::claimExternalTriggering(int kind)
{
    if (externalTriggering_ != kNoExternalTriggering && externalTriggering_ != kind) {
        throw CustomFunctionsException(ErrorMessages::text(msg::kDioAndTandemMixed));
    }
    if (effectJournal::recording() && externalTriggering_ != kind) {
        effectJournal::record([this, kept = externalTriggering_]() noexcept { externalTriggering_ = kept; });
    }
    externalTriggering_ = kind;
}

ShapeContext CustomFunctions::shapeContext() const
{
    return {*config_, *waveformGenerator_, warningCallback_};
}

EvalResultsHandle CustomFunctions::callMathFunction(const std::string& name,
                                                    const std::vector<EvalResultValue>& arguments) const
{
    checkShape(MathCompiler::shapeOf(name), name, arguments, shapeContext());
    if (anyUnbound(arguments)) {
        // A number whose value the call that binds the parameters computes,
        // and refuses where it lies outside the function's domain.
        return unboundResult(VarType::eCONST);
    }
    auto result = makeEvalResults();
    std::vector<double> values;
    values.reserve(arguments.size());
    for (const EvalResultValue& argument : arguments) {
        values.push_back(argument.value.toDouble());
    }
    try {
        result->setKindValue(VarType::eCONST, ValueKind::eNONE, Value(mathCompiler_.call(name, values)));
    } catch (const MathCompilerException& e) {
        throw CustomFunctionsException(e.what());
    }
    return result;
}

}  // namespace velora
