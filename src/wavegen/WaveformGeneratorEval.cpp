// The generator's answer to the compiler: a wave as the value of an expression.

#include "asm/EvalResults.hpp"
#include "image/WaveformFront.hpp"
#include "wavegen/WaveformGenerator.hpp"

namespace velora {

EvalResultsHandle WaveformGenerator::eval(const std::string& name, const std::vector<Value>& arguments)
{
    const auto wave = call(name, arguments);
    auto result = makeEvalResults();
    // The call just made or shared the wave: its value is the newest identity.
    result->setValue({VarType::eWAVE, ValueKind::eNONE, Value(wave->name), AsmRegister(-1), wave->identities - 1});
    result->waveform = wave;
    return result;
}

}  // namespace velora
