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

// The shape has checked the name's kind, the count and that no argument is a
// var; the call waits for unbound values (kWaitsForValues).
EvalResultsHandle CustomFunctions::generate(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> /*scope*/)
{
    const std::string name = arguments.front().value.toString();
    std::vector<Value> values;
    values.reserve(arguments.size() - 1);
    for (auto it = arguments.begin() + 1; it != arguments.end(); ++it) {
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

// A waveform function is generate with the function's name in front.
EvalResultsHandle CustomFunctions::callWaveformGenerator(const std::string& name,
                                                         const std::vector<EvalResultValue>& arguments,
                                                         std::shared_ptr<Resources> scope)
{
    std::vector<EvalResultValue> withName;
    withName.reserve(arguments.size() + 1);
    withName.push_back({VarType::eSTRING, ValueKind::eNONE, Value(name), AsmRegister(-1)});
    withName.insert(withName.end(), arguments.begin(), arguments.end());
    try {
        static const BuiltinRegistration& generateRow = *findBuiltin("generate");
        return callBuiltin(generateRow, withName, std::move(scope));
    } catch (CustomFunctionsValueException& e) {
        // The name in front is not written by the user: shift back to the
        // call as written.
        e.moveBy(-1);
        throw;
    }
}

}  // namespace velora
