#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "frontend/EffectJournal.hpp"
#include "frontend/ValueException.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/ErrorMessages.hpp"
#include "support/ScopeExit.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavegen/WaveformGeneratorException.hpp"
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

bool hasUnboundParameter(const std::vector<EvalResultValue>& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), builtins::isUnboundParameter);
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
    if (builtin != nullptr) {
        warnIfDeprecated(*builtin);
        if (config_->fifoPlayMode && builtin->has(kFifoRestricted)) {
            throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionDeprecatedForFifo, name));
        }
    }
    EvalResultsHandle result;
    if (builtin != nullptr) {
        // A built-in converts its numbers with Value::toInt and toDouble;
        // where it names no message for a number that does not convert, the
        // failure becomes a value error at that argument, not the
        // conversion's own text.
        try {
            result = hasUnboundParameter(arguments) ? runUnbound(*builtin, arguments, std::move(scope))
                                                    : runBuiltin(*builtin, arguments, std::move(scope));
        } catch (const boost::numeric::bad_numeric_cast&) {
            builtins::rethrowAtUnconvertedArgument(arguments, name, builtins::Unconverted::OutOfRange);
        } catch (const std::out_of_range&) {
            builtins::rethrowAtUnconvertedArgument(arguments, name, builtins::Unconverted::OutOfRange);
        } catch (const std::invalid_argument&) {
            builtins::rethrowAtUnconvertedArgument(arguments, name, builtins::Unconverted::NotANumber);
        }
    } else if (mathCompiler_.isFunction(name, arguments.size(), false)) {
        result = callMathFunction(name, arguments);
    } else {
        result = callWaveformGenerator(name, arguments, std::move(scope));
    }
    return result ? result : makeEvalResults();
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
}

EvalResultsHandle CustomFunctions::runBuiltin(const BuiltinRegistration& row,
                                              const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope)
{
    admitBuiltin(row);
    return (this->*row.body)(arguments, std::move(scope));
}

EvalResultsHandle CustomFunctions::runUnbound(const BuiltinRegistration& row,
                                              const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope)
{
    admitBuiltin(row);
    // Unbound parameters exist only while a definition is evaluated alone,
    // a pass whose effects are undone as a whole: the node records this
    // call makes with stand-in values go with it.
    const bool enclosing = unboundCall_;
    unboundCall_ = true;
    const ScopeExit restore([this, enclosing] { unboundCall_ = enclosing; });
    // A refusal here cannot tell a wrong type from a stand-in out of range:
    // the call that binds the parameter runs the body again and refuses
    // what it must, where the argument error belongs.
    try {
        return (this->*row.body)(arguments, std::move(scope));
    } catch (const CustomFunctionsException&) {
    } catch (const CustomFunctionsValueException&) {
    } catch (const WavetableException&) {
    } catch (const WaveformGeneratorException&) {
    } catch (const WaveformGeneratorValueException&) {
    } catch (const ValueException&) {
    } catch (const boost::numeric::bad_numeric_cast&) {
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {
    }
    // No value, as a refused call yields: what uses it refuses nothing more.
    return makeEvalResults();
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
        effectJournal::record([this, kept = externalTriggering_] { externalTriggering_ = kept; });
    }
    externalTriggering_ = kind;
}

EvalResultsHandle CustomFunctions::callMathFunction(const std::string& name,
                                                    const std::vector<EvalResultValue>& arguments) const
{
    bool unboundParameter = false;
    for (const EvalResultValue& argument : arguments) {
        if (argument.varType != VarType::eCONST && argument.varType != VarType::eCVAR) {
            throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsOnlyConst, name));
        }
        unboundParameter = unboundParameter || argument.valueKind == ValueKind::eARG;
    }
    auto result = makeEvalResults();
    if (unboundParameter) {
        // A user function's body is checked before its parameters have
        // values: the placeholder 0 of a parameter says nothing about the
        // domain, so the value waits for the expansion, as with operators.
        result->setKindValue(VarType::eCONST, ValueKind::eARG, Value(0));
        return result;
    }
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
