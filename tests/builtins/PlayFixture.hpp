#pragma once

// The built-ins of one AWG kind and group position without a compiler
// around them, with waves put straight into the program's wave table, and
// short ways to state the arguments of a play call.

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/Node.hpp"
#include "builtins/CustomFunctions.hpp"
#include "frontend/GlobalResources.hpp"
#include "image/WaveformFront.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

#include <memory>
#include <string>
#include <vector>

namespace velora::playtest {

inline EvalResultValue wave(const std::string& name)
{
    return {VarType::eSTRING, ValueKind::eNONE, Value(name), AsmRegister(-1)};
}

inline EvalResultValue number(int32_t value, VarType type = VarType::eCONST)
{
    return {type, ValueKind::eNONE, Value(value), AsmRegister(-1)};
}

inline EvalResultValue runtimeVar()
{
    return {VarType::eVAR, ValueKind::eNONE, Value(), AsmRegister(7)};
}

// A const or wave parameter of a user function whose body is checked
// before any call.
inline EvalResultValue parameter(VarType type)
{
    return {type, ValueKind::eARG, Value(int32_t{0}), AsmRegister(-1)};
}

struct PlaySetup {
    AwgDeviceType kind = AwgDeviceType::MELKA;
    int32_t channelGrouping = 1;
    int32_t deviceIndex = 0;
};

struct PlayHarness {
    // The global scope restarts the register numbers, as a compile does.
    explicit PlayHarness(const PlaySetup& setup)
        : constants(getDeviceConstants(setup.kind)), scope(std::make_shared<GlobalResources>(nullptr))
    {
        config.deviceType = setup.kind;
        config.channelGrouping = setup.channelGrouping;
        config.deviceIndex = setup.deviceIndex;
        config.devicePropsFlag = setup.kind == AwgDeviceType::VESKA || setup.kind == AwgDeviceType::LUNDEB ||
                                 setup.kind == AwgDeviceType::LUNDEC_SG;
        front = std::make_shared<WavetableFront>(constants, 0, 0, boost::filesystem::path());
        auto warn = [this](const std::string& text) { warnings.push_back(text); };
        asmCommands = std::make_shared<AsmCommands>(config, front, warn);
        generator = std::make_shared<WaveformGenerator>(front, warn);
        functions = std::make_unique<CustomFunctions>(config, constants, front, generator, asmCommands, warn);
    }

    explicit PlayHarness(AwgDeviceType kind) : PlayHarness(PlaySetup{kind}) {}

    // A wave of `length` frames and `channels` channels under `name`.
    std::shared_ptr<WaveformFront> addWave(const std::string& name, std::size_t length, unsigned channels = 1)
    {
        return front->newFileWaveformWithSignal(name, Signal(std::vector<double>(length * channels, 0.25), channels),
                                                name + ".raw", Waveform::eRAW);
    }

    EvalResultsHandle call(const std::string& name, const std::vector<EvalResultValue>& arguments)
    {
        return functions->call(name, arguments, scope);
    }

    AWGCompilerConfig config;
    DeviceConstants constants;
    std::shared_ptr<Resources> scope;
    std::shared_ptr<WavetableFront> front;
    std::shared_ptr<AsmCommands> asmCommands;
    std::shared_ptr<WaveformGenerator> generator;
    std::unique_ptr<CustomFunctions> functions;
    std::vector<std::string> warnings;
};

}  // namespace velora::playtest
