#include "builtins/CustomFunctions.hpp"

#include "asm/EvalResults.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformGenerator.hpp"

namespace velora {

namespace {

// The generator counts the waveform function's own arguments from 1, 0 for
// none; in generate(name, ...) its argument n is the call's argument n.
int64_t generateArgumentIndex(int64_t generatorNumber)
{
    return generatorNumber > 0 ? generatorNumber : CustomFunctionsValueException::kNoArgument;
}

}  // namespace

EvalResultsHandle CustomFunctions::generate(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> /*scope*/)
{
    if (arguments.empty() || arguments.front().varType != VarType::eSTRING) {
        throw CustomFunctionsException(ErrorMessages::text(msg::kGenerateExpectsString));
    }
    const std::string name = arguments.front().value.toString();
    if (arguments.size() == 1) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kCalledWithoutArguments, name));
    }
    auto result = makeEvalResults();
    // An unbound parameter, the name among them: the wave cannot be made yet.
    const auto unboundWave = [&result] {
        result->setValue({VarType::eWAVE, ValueKind::eARG, Value(std::string()), AsmRegister(-1)});
        return result;
    };
    if (arguments.front().valueKind == ValueKind::eARG) {
        return unboundWave();
    }
    std::vector<Value> values;
    values.reserve(arguments.size() - 1);
    for (auto it = arguments.begin() + 1; it != arguments.end(); ++it) {
        if (it->varType == VarType::eVAR) {
            throw CustomFunctionsException(ErrorMessages::format(msg::kNoVarArguments, name));
        }
        if (it->valueKind == ValueKind::eARG) {
            return unboundWave();
        }
        values.push_back(it->value);
    }
    try {
        return waveformGenerator_->eval(name, values);
    } catch (const WaveformGeneratorValueException& e) {
        throw CustomFunctionsValueException(e.what(), generateArgumentIndex(e.argumentNumber));
    } catch (const WaveformGeneratorException& e) {
        throw CustomFunctionsException(e.what());
    }
}

EvalResultsHandle CustomFunctions::callWaveformGenerator(const std::string& name,
                                                         const std::vector<EvalResultValue>& arguments,
                                                         std::shared_ptr<Resources> scope)
{
    std::vector<EvalResultValue> withName;
    withName.reserve(arguments.size() + 1);
    withName.push_back({VarType::eSTRING, ValueKind::eNONE, Value(name), AsmRegister(-1)});
    withName.insert(withName.end(), arguments.begin(), arguments.end());
    try {
        return generate(withName, std::move(scope));
    } catch (CustomFunctionsValueException& e) {
        // The name in front is not written by the user: shift back to the
        // call as written.
        e.argumentNumber =
            e.argumentNumber > 0 ? e.argumentNumber - 1 : CustomFunctionsValueException::kNoArgument;
        throw;
    }
}

}  // namespace velora
