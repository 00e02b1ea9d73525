/*
 * Builds a NodeWriter along with the config, device constants, wavetable, AsmCommands and
 * InstrumentNodes it is given, in member declaration order, and routes every warning into one
 * vector. Tests run setInt or setDouble through call(), which returns the generated code as
 * listing text or an error string. One harness can serve several calls, with register numbering
 * and used nodes carried over from call to call.
 */
#pragma once

// A node writer for one AWG kind and group position, with what it needs
// around it, and short ways to state arguments and read the code back.

#include "../asm/AsmListFixture.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/CustomFunctionsException.hpp"
#include "builtins/InstrumentNodes.hpp"
#include "builtins/NodeWriter.hpp"
#include "frontend/GlobalResources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableFront.hpp"

#include <memory>
#include <string>
#include <vector>

namespace velora::fixture {

// Fields mirror the AWGCompilerConfig entries that configFor copies; the defaults give MELKA with
// grouping 1, AWG index 0 and device index 0.
struct WriterSetup {
    AwgDeviceType kind = AwgDeviceType::MELKA;
    std::int32_t channelGrouping = 1;
    std::int32_t awgIndex = 0;
    std::int32_t deviceIndex = 0;
    std::vector<std::string> options = {};
};

// Argument helpers: constants carry their value and register -1, while a var carries only its
// register.
inline EvalResultValue text(const std::string& value)
{
    return {VarType::eSTRING, ValueKind::eNONE, Value(value), AsmRegister(-1)};
}

inline EvalResultValue number(double value, VarType type = VarType::eCONST)
{
    return {type, ValueKind::eNONE, Value(value), AsmRegister(-1)};
}

inline EvalResultValue var(int reg)
{
    return {VarType::eVAR, ValueKind::eNONE, Value(), AsmRegister(reg)};
}

class NodeWriterHarness {
public:
    // A given map replaces the kind's own one in InstrumentNodes; null keeps the built-in map.
    explicit NodeWriterHarness(const WriterSetup& setup, std::unique_ptr<NodeMap> map = nullptr)
        : config_(configFor(setup)),
          constants_(getDeviceConstants(setup.kind)),
          wavetable_(std::make_shared<WavetableFront>(constants_, 0, 0, boost::filesystem::path())),
          commands(config_, wavetable_, [this](const std::string& w) { warnings.push_back(w); }),
          nodes(map ? InstrumentNodes(setup.kind, setup.options, std::move(map))
                    : InstrumentNodes(setup.kind, setup.options)),
          writer({setup.kind, setup.channelGrouping, setup.awgIndex, setup.deviceIndex}, nodes, commands,
                 [this](const std::string& w) { warnings.push_back(w); }, [this] { return sampleRate; },
                 [this](const EvalResultsHandle& result, const std::shared_ptr<Resources>&) {
                     // Sync hook: appends the code from syncViaUserRegister to the result; the
                     // resources argument is ignored.
                     result->addAsm(commands.syncViaUserRegister());
                 }),
          scope_(std::make_shared<GlobalResources>(nullptr))
    {
    }

    // The code of setInt or setDouble as listing text, or the error's text.
    std::string call(const std::string& function, const std::vector<EvalResultValue>& arguments)
    {
        try {
            // Any function name other than setInt goes to setDouble.
            const auto result =
                function == "setInt" ? writer.setInt(arguments, scope_) : writer.setDouble(arguments, scope_);
            return listing(result->code);
        } catch (const CustomFunctionsValueException& e) {
            return std::string("error: ") + e.what() + " (argument " + std::to_string(e.argumentNumber) + ")";
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    }

    // sampleRate and warnings are declared before commands and writer, so both exist when those
    // members use them. sampleRate is read at each call, so a test may change it after
    // construction.
    double sampleRate = 1.8e9;
    std::vector<std::string> warnings;

private:
    static AWGCompilerConfig configFor(const WriterSetup& setup)
    {
        AWGCompilerConfig config;
        config.deviceType = setup.kind;
        config.channelGrouping = setup.channelGrouping;
        config.awgIndex = setup.awgIndex;
        config.deviceIndex = setup.deviceIndex;
        config.deviceOptions = setup.options;
        return config;
    }

    // Declared ahead of commands and writer, which are built from them; reordering these members
    // would hand the constructors members that are not yet built.
    AWGCompilerConfig config_;
    DeviceConstants constants_;
    std::shared_ptr<WavetableFront> wavetable_;

public:
    AsmCommands commands;
    InstrumentNodes nodes;
    NodeWriter writer;

private:
    std::shared_ptr<Resources> scope_;
};

}  // namespace velora::fixture
