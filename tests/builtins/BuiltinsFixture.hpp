#pragma once

#include "codegen/Compiler.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CompilerException.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableFront.hpp"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velora::builtinstest {

// What one compile of a program gave: the records (one text line each,
// without the leading tab) when it succeeded, and the report as
// "<E|W|I> <line>: <text>" lines either way.
struct Outcome {
    bool compiled = false;
    std::vector<std::string> records;
    std::vector<std::string> report;
};

// Compiles a program for one AWG kind as the module would, except that the
// optimiser is off so that the records show what the built-ins emitted.
inline Outcome compileFor(const std::string& program, AwgDeviceType kind, bool fifoPlayMode = false)
{
    AWGCompilerConfig config;
    config.deviceType = kind;
    config.fifoPlayMode = fifoPlayMode;
    config.optimizeFlags = 0;
    const DeviceConstants constants = getDeviceConstants(kind);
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
    return outcome;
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
