#pragma once

#include "frontend/Value.hpp"
#include "wavegen/WaveformGeneratorException.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velora {

class WavetableFront;
struct EvalResults;

// The waveform functions of the language and the single entry through which
// they are called. The compiler uses it for arithmetic on waves; the
// built-in functions for every call that names a waveform function.
class WaveformGenerator {
public:
    using WarningCallback = std::function<void(const std::string&)>;

    WaveformGenerator(std::shared_ptr<WavetableFront> wavetableFront, const WarningCallback& warning);

    // The wave made by the named function from the arguments, as the value
    // of an expression: {wave, none, the wave's name}. Throws
    // WaveformGeneratorValueException (message 215, argument 0) for a name
    // that is no waveform function, and the generator's exceptions for
    // refused arguments.
    std::shared_ptr<EvalResults> eval(const std::string& name, const std::vector<Value>& arguments);

    // A registered waveform function or a deprecated alias of one.
    bool isFunction(const std::string& name) const;

private:
    std::shared_ptr<WavetableFront> wavetableFront_;
    WarningCallback warning_;
};

}  // namespace velora
