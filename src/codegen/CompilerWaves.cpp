// Waves in expressions: every wave operation is a waveform-generator call at
// compile time.

#include "codegen/Compiler.hpp"

#include "codegen/OperatorOperands.hpp"
#include "wavegen/WaveformGenerator.hpp"

namespace velora {

namespace {

// A value unbound until a call binds a parameter: no wave can be made
// from it yet.
bool isUnboundParameter(const Compiler::Result& operand)
{
    return operand && operands::isArgument(*operand);
}

Value valueOf(const Compiler::Result& operand)
{
    return operand ? operand->getValue() : Value();
}

// Runs one generator call; a refusal becomes an error and an empty result.
template <typename Call>
Compiler::Result generatorCall(Compiler& compiler, Call&& call)
{
    try {
        return call();
    } catch (const WaveformGeneratorValueException& e) {
        compiler.error(e.what(), -1);
    } catch (const WaveformGeneratorException& e) {
        compiler.error(e.what(), -1);
    }
    return makeEvalResults();
}

}  // namespace

Compiler::Result Compiler::callWaveformGenerator(const std::string& name, const Result& first, const Result& second)
{
    if (isUnboundParameter(first)) {
        return first;
    }
    if (isUnboundParameter(second)) {
        return second;
    }
    return generatorCall(*this, [&] { return waveformGenerator->eval(name, {valueOf(first), valueOf(second)}); });
}

Compiler::Result Compiler::constantWave(int length, double value)
{
    return generatorCall(*this,
                         [&] { return waveformGenerator->eval("rect", {Value(int32_t{length}), Value(value)}); });
}

Compiler::Result Compiler::callScale(const Result& factor, const Result& wave)
{
    if (isUnboundParameter(wave)) {
        return wave;
    }
    if (isUnboundParameter(factor)) {
        return operands::unboundWave(*factor, *wave);
    }
    return generatorCall(*this, [&] { return waveformGenerator->eval("scale", {valueOf(wave), valueOf(factor)}); });
}

Compiler::Result Compiler::scaleWave(int factor, const Result& wave)
{
    auto constant = makeEvalResults();
    constant->setConstDouble(static_cast<double>(factor));
    return callScale(constant, wave);
}

}  // namespace velora
