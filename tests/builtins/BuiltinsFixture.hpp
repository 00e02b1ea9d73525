#pragma once

#include "builtins/CustomFunctions.hpp"
#include "codegen/Compiler.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CompilerException.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableFront.hpp"

#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velora::builtinstest {

// What one compile of a program gave: the records (one text line each,
// without the leading tab) when it succeeded, and the report as
// "<E|W|I> <line>: <text>" lines either way; the nodes the program declares
// as "<entry JSON> <access modes>" in order of first use, and the external
// triggering it uses.
struct Outcome {
    bool compiled = false;
    std::vector<std::string> records;
    std::vector<std::string> report;
    std::vector<std::string> nodes;
    int externalTriggering = 0;
};

// Compiles a program as the module would, except that the optimiser is off
// so that the records show what the built-ins emitted.
inline Outcome compileWith(const std::string& program, AWGCompilerConfig config)
{
    config.optimizeFlags = 0;
    const DeviceConstants constants = getDeviceConstants(config.deviceType);
    auto front = std::make_shared<WavetableFront>(constants, 0, 0, boost::filesystem::path());
    Compiler compiler(config, constants, front);

    Outcome outcome;
    try {
        const auto compiled = compiler.compile(program);
        outcome.compiled = true;
        for (const auto& command : compiled.first) {
            std::string line = command.toString(false);
            if (!line.empty() && line.front() == '\t') {
                line.erase(0, 1);
            }
            outcome.records.push_back(line);
        }
    } catch (const CompilerException&) {
    }
    for (const auto& message : compiler.getMessages()) {
        const char* type = message.type == CompilerMessage::eERROR     ? "E"
                           : message.type == CompilerMessage::eWARNING ? "W"
                                                                       : "I";
        outcome.report.push_back(std::string(type) + " " + std::to_string(message.line) + ": " + message.text);
    }
    for (const auto& node : compiler.getUsedNodes()) {
        std::string line = boost::json::serialize(node.toJson());
        for (const int mode : compiler.getNodeUsage().at(node)) {
            line += " " + std::to_string(mode);
        }
        outcome.nodes.push_back(line);
    }
    outcome.externalTriggering = compiler.builtins().externalTriggering();
    return outcome;
}

// compileWith for one AWG kind with the settings of the compile entry.
inline Outcome compileFor(const std::string& program, AwgDeviceType kind, bool fifoPlayMode = false)
{
    AWGCompilerConfig config;
    config.deviceType = kind;
    config.fifoPlayMode = fifoPlayMode;
    return compileWith(program, config);
}

// The settings of a compile for one sequencer of a group: the AWG kind, the
// sequencer's index, how many AWG cores it drives and the installed options.
inline AWGCompilerConfig target(AwgDeviceType kind, int32_t awgIndex = 0, int32_t channelGrouping = 1,
                                std::vector<std::string> options = {})
{
    AWGCompilerConfig config;
    config.deviceType = kind;
    config.awgIndex = awgIndex;
    config.channelGrouping = channelGrouping;
    config.deviceOptions = std::move(options);
    return config;
}

// Whether the records hold `block` as consecutive records.
inline ::testing::AssertionResult containsBlock(const std::vector<std::string>& records,
                                                const std::vector<std::string>& block)
{
    if (std::search(records.begin(), records.end(), block.begin(), block.end()) != records.end()) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "records:";
    for (const std::string& record : records) {
        failure << "\n  " << record;
    }
    return failure;
}

// A row of a table test: a program for an AWG kind and the report it gives.
struct ReportCase {
    std::string program;
    AwgDeviceType kind;
    std::vector<std::string> report;
    bool fifoPlayMode = false;
};

inline std::ostream& operator<<(std::ostream& out, const ReportCase& c)
{
    return out << c.program << " [" << awgDeviceTypeToString(c.kind) << "]";
}

}  // namespace velora::builtinstest
