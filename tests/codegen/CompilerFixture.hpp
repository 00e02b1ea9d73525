#pragma once

#include "CompilerProbe.hpp"

#include "codegen/Compiler.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CompilerException.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableFront.hpp"
#include "wavetable/WavetableIR.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velora::compilertest {

// A compiler for one AWG kind with the settings of a compile through the
// module, except that the optimiser is off unless a test switches it on, so
// that the records show what the generators emitted.
class CompilerTest : public ::testing::Test {
protected:
    explicit CompilerTest(AwgDeviceType kind = AwgDeviceType::VESKA) : constants(getDeviceConstants(kind))
    {
        config.deviceType = kind;
        config.optimizeFlags = 0;
        front = std::make_shared<WavetableFront>(constants, 0, 0, boost::filesystem::path());
    }

    Compiler& compiler()
    {
        if (!compiler_) {
            compiler_ = std::make_unique<Compiler>(config, constants, front);
        }
        return *compiler_;
    }

    CompilerProbe probe() { return CompilerProbe(compiler()); }

    // The instructions of a successful compile, one text line each.
    std::vector<std::string> compile(const std::string& source)
    {
        auto [commands, planned] = compiler().compile(source);
        EXPECT_TRUE(planned);
        table = planned;
        lastCommands = commands;
        std::vector<std::string> lines;
        for (const auto& command : commands) {
            std::string line = command.toString(config.sourceLineComments);
            if (!line.empty() && line.front() == '\t') {
                line.erase(0, 1);
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The text of the CompilerException that a failing compile throws.
    std::string compileFailure(const std::string& source)
    {
        try {
            compiler().compile(source);
        } catch (const CompilerException& e) {
            return e.what();
        }
        ADD_FAILURE() << "compile did not fail";
        return {};
    }

    // "<kind> <line>: <text>" per message, kinds E, W and I.
    std::vector<std::string> report()
    {
        std::vector<std::string> lines;
        for (const auto& message : compiler().getMessages()) {
            const char* kind = message.type == CompilerMessage::eERROR     ? "E"
                               : message.type == CompilerMessage::eWARNING ? "W"
                                                                           : "I";
            lines.push_back(std::string(kind) + " " + std::to_string(message.line) + ": " + message.text);
        }
        return lines;
    }

    AWGCompilerConfig config;
    DeviceConstants constants;
    std::shared_ptr<WavetableFront> front;
    // The planning table of the last successful compile: the samples moved
    // there from the front table.
    std::shared_ptr<WavetableIR> table;
    // The commands of the last compile, for tests that pair them with the
    // program's records (which give their commands up to the result).
    std::vector<Assembler> lastCommands;

private:
    std::unique_ptr<Compiler> compiler_;
};

}  // namespace velora::compilertest
