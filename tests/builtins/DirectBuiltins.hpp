/*
 * Gathers one AWG kind's built-ins, namely wavetable front, assembler commands, waveform generator
 * and CustomFunctions, as one test object. Construction fills the config first and then builds
 * each part from the shared front, constants and warning sink. Every warning any part raises lands
 * in the warnings vector in the order raised, ready for tests to compare.
 */
#pragma once

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/CustomFunctions.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

#include <memory>
#include <string>
#include <vector>

namespace velora::builtinstest {

// The built-ins of one AWG kind, without a compiler around them: for what a
// compile hides, such as placeholders before the wave planner replaces them.
struct DirectBuiltins {
    // constants are set in the initializer list from the kind, so they exist before the front is
    // built from them. config starts default-built and gets only the kind and the channel
    // grouping. The warn lambda captures this, so warnings reach this object's own vector.
    // AsmCommands and WaveformGenerator come before CustomFunctions, which takes both.
    explicit DirectBuiltins(AwgDeviceType kind, int32_t channelGrouping = 1) : constants(getDeviceConstants(kind))
    {
        config.deviceType = kind;
        config.channelGrouping = channelGrouping;
        front = std::make_shared<WavetableFront>(constants, 0, 0, boost::filesystem::path());
        auto warn = [this](const std::string& text) { warnings.push_back(text); };
        asmCommands = std::make_shared<AsmCommands>(config, front, warn);
        generator = std::make_shared<WaveformGenerator>(front, warn);
        functions = std::make_unique<CustomFunctions>(config, constants, front, generator, asmCommands, warn);
    }

    AWGCompilerConfig config;
    DeviceConstants constants;
    std::shared_ptr<WavetableFront> front;
    std::shared_ptr<AsmCommands> asmCommands;
    std::shared_ptr<WaveformGenerator> generator;
    std::unique_ptr<CustomFunctions> functions;
    std::vector<std::string> warnings;
};

// A literal argument: a const with no value kind and register -1, meaning no register holds it.
inline EvalResultValue constArgument(const Value& value)
{
    return {VarType::eCONST, ValueKind::eNONE, value, AsmRegister(-1)};
}

// Any var type. The register defaults to -1, and a var that sits in a register passes its number
// here.
inline EvalResultValue typedArgument(VarType type, const Value& value, int reg = -1)
{
    return {type, ValueKind::eNONE, value, AsmRegister(reg)};
}

}  // namespace velora::builtinstest
