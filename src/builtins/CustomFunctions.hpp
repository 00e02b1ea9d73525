#pragma once

#include "builtins/CustomFunctionsException.hpp"
#include "frontend/EvalResultValue.hpp"
#include "support/NodeMapEntry.hpp"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace velora {

class AsmCommands;
class Resources;
class StaticResources;
class WaveformGenerator;
class WavetableFront;
struct AWGCompilerConfig;
struct DeviceConstants;
struct EvalResults;

// The built-in functions of the language: every call that names no user
// function comes here. One per compile, made by the compiler.
class CustomFunctions {
public:
    using WarningCallback = std::function<void(const std::string&)>;

    CustomFunctions(const AWGCompilerConfig& config, const DeviceConstants& deviceConstants,
                    std::shared_ptr<WavetableFront> wavetableFront,
                    std::shared_ptr<WaveformGenerator> waveformGenerator,
                    std::shared_ptr<AsmCommands> asmCommands, WarningCallback warning);

    // Runs the named function on the evaluated arguments. Never returns
    // null. Throws CustomFunctionsException, CustomFunctionsValueException or
    // the wave table's WavetableException.
    std::shared_ptr<EvalResults> call(const std::string& name, const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);

    // A name no user function may take.
    bool isFunction(const std::string& name) const;

    // The compile's predefined constants; set by the compiler before evaluation.
    std::shared_ptr<StaticResources> staticResources;
    // Device nodes the program writes, in order of first use, and how.
    std::vector<NodeMapEntry> usedNodes;
    std::unordered_map<NodeMapEntry, std::set<int>> nodeUsage;
    // 0 none, 1 DIO, 2 Tandem.
    int externalTriggering = 0;
    std::set<std::string> usedOptions;

private:
    // A waveform function called by name, as generate(name, arguments...).
    std::shared_ptr<EvalResults> callWaveformGenerator(const std::string& name,
                                                       const std::vector<EvalResultValue>& arguments,
                                                       const std::shared_ptr<Resources>& scope);
    std::shared_ptr<EvalResults> generate(const std::vector<EvalResultValue>& arguments,
                                          const std::shared_ptr<Resources>& scope);

    const AWGCompilerConfig* config_;
    const DeviceConstants* deviceConstants_;
    std::shared_ptr<WavetableFront> wavetableFront_;
    std::shared_ptr<WaveformGenerator> waveformGenerator_;
    std::shared_ptr<AsmCommands> asmCommands_;
    WarningCallback warningCallback_;
};

}  // namespace velora
