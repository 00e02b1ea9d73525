#include "builtins/CustomFunctions.hpp"

#include "asm/EvalResults.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformGenerator.hpp"

namespace velora {

CustomFunctions::CustomFunctions(const AWGCompilerConfig& config, const DeviceConstants& deviceConstants,
                                 std::shared_ptr<WavetableFront> wavetableFront,
                                 std::shared_ptr<WaveformGenerator> waveformGenerator,
                                 std::shared_ptr<AsmCommands> asmCommands, WarningCallback warning)
    : config_(&config),
      deviceConstants_(&deviceConstants),
      wavetableFront_(std::move(wavetableFront)),
      waveformGenerator_(std::move(waveformGenerator)),
      asmCommands_(std::move(asmCommands)),
      warningCallback_(std::move(warning))
{
}

std::shared_ptr<EvalResults> CustomFunctions::call(const std::string& name,
                                                   const std::vector<EvalResultValue>& arguments,
                                                   std::shared_ptr<Resources> scope)
{
    // No built-in or math function is registered yet: every name is tried
    // as a waveform function.
    return callWaveformGenerator(name, arguments, scope);
}

bool CustomFunctions::isFunction(const std::string& name) const
{
    return waveformGenerator_->isFunction(name);
}

std::shared_ptr<EvalResults> CustomFunctions::callWaveformGenerator(const std::string& name,
                                                                    const std::vector<EvalResultValue>& arguments,
                                                                    const std::shared_ptr<Resources>& scope)
{
    std::vector<EvalResultValue> withName;
    withName.reserve(arguments.size() + 1);
    withName.push_back({VarType::eSTRING, ValueKind::eNONE, Value(name), AsmRegister(-1)});
    withName.insert(withName.end(), arguments.begin(), arguments.end());
    return generate(withName, scope);
}

std::shared_ptr<EvalResults> CustomFunctions::generate(const std::vector<EvalResultValue>& arguments,
                                                       const std::shared_ptr<Resources>& /*scope*/)
{
    if (arguments.empty() || arguments.front().varType != VarType::eSTRING) {
        throw CustomFunctionsException(ErrorMessages::text(msg::kGenerateExpectsString));
    }
    const std::string name = arguments.front().value.toString();
    if (arguments.size() == 1) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kCalledWithoutArguments, name));
    }
    auto result = std::make_shared<EvalResults>();
    std::vector<Value> values;
    for (auto it = arguments.begin() + 1; it != arguments.end(); ++it) {
        if (it->varType == VarType::eVAR) {
            throw CustomFunctionsException(ErrorMessages::format(msg::kNoVarArguments, name));
        }
        if (it->valueKind == ValueKind::eARG) {
            // An unbound parameter: the wave cannot be made yet.
            result->setValue({VarType::eWAVE, ValueKind::eARG, Value(std::string()), AsmRegister(-1)});
            return result;
        }
        values.push_back(it->value);
    }
    try {
        return waveformGenerator_->eval(name, values);
    } catch (const WaveformGeneratorValueException& e) {
        throw CustomFunctionsValueException(e.what(), e.argumentNumber);
    } catch (const WaveformGeneratorException& e) {
        throw CustomFunctionsException(e.what());
    }
}

}  // namespace velora
