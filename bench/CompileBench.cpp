// Compile speed of generated straight-line Ordo programs through
// Compiler::compile (no image), in source lines per second.

#include "codegen/Compiler.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CompilerException.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableFront.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Declarations and assignments of compile-time and run-time variables.
std::string declarationProgram(int lines)
{
    std::string program;
    // 24 bytes per line is only a size estimate; a longer program just grows the string.
    program.reserve(static_cast<std::size_t>(lines) * 24);
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        // Each group of four lines declares v_i, const c_i, and cvar k_i from the c just before
        // it, then assigns to the v three lines back. Every name is used only after its
        // declaration, even when `lines` stops in the middle of a group.
        switch (i % 4) {
        case 0:
            program += "var v" + n + " = " + n + ";\n";
            break;
        case 1:
            program += "const c" + n + " = " + n + ".5;\n";
            break;
        case 2:
            program += "cvar k" + n + " = c" + std::to_string(i - 1) + ";\n";
            break;
        default:
            // For i = 7 this writes "v4 = k6;", using v4 from i = 4 and k6 from i = 6.
            program += "v" + std::to_string(i - 3) + " = k" + std::to_string(i - 1) + ";\n";
            break;
        }
    }
    return program;
}

// Declarations and arithmetic, folded at compile time and in registers.
std::string arithmeticProgram(int lines)
{
    std::string program;
    // Arithmetic lines are longer, so 32 bytes per line is reserved.
    program.reserve(static_cast<std::size_t>(lines) * 32);
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
        case 0:
            program += "var v" + n + " = " + n + " + 3;\n";
            break;
        case 1:
            program += "const c" + n + " = " + n + " * 2.5 - 1;\n";
            break;
        case 2:
            // For i = 6 this writes "cvar k6 = c5 / 4 + 6;", which reads the const that i = 5
            // declared.
            program += "cvar k" + n + " = c" + std::to_string(i - 1) + " / 4 + " + n + ";\n";
            break;
        default:
            // For i = 3 this writes "v0 = v0 + k2;", which both reads and writes the run-time
            // variable.
            program += "v" + std::to_string(i - 3) + " = v" + std::to_string(i - 3) + " + k" +
                       std::to_string(i - 1) + ";\n";
            break;
        }
    }
    return program;
}

void compileLines(benchmark::State& state, const std::string& program, int lines)
{
    velora::AWGCompilerConfig config;
    config.deviceType = velora::AwgDeviceType::VESKA;
    const velora::DeviceConstants constants = velora::getDeviceConstants(config.deviceType);
    for (auto _ : state) {
        // A new table and compiler are made inside the timed loop, so their construction counts
        // toward each compile.
        auto front = std::make_shared<velora::WavetableFront>(constants, 0, 0, boost::filesystem::path());
        velora::Compiler compiler(config, constants, front);
        try {
            auto result = compiler.compile(program);
            // Using the output data keeps the compile result alive, so the call cannot be dropped.
            benchmark::DoNotOptimize(result.first.data());
        } catch (const velora::CompilerException& e) {
            // If the compiler left no messages, the skip reason is only the exception text.
            const auto messages = compiler.getMessages();
            state.SkipWithError((std::string(e.what()) + ": " +
                                 (messages.empty() ? std::string() : messages.front().text))
                                    .c_str());
            // The first compile error ends the benchmark, and no lines/s counter is set.
            return;
        }
    }
    // With kIsRate, the count is divided by elapsed time: for example, 10 iterations of 10,000
    // lines in 2 s give 50,000 lines/s.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines, benchmark::Counter::kIsRate);
}

// Two sizes, so that growth faster than the program shows at a glance.
void BM_CompileDeclarations(benchmark::State& state)
{
    // range(0) is the registered Arg, 10,000 or 100,000 lines.
    const int lines = static_cast<int>(state.range(0));
    compileLines(state, declarationProgram(lines), lines);
}
BENCHMARK(BM_CompileDeclarations)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CompileArithmetic(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    compileLines(state, arithmeticProgram(lines), lines);
}
BENCHMARK(BM_CompileArithmetic)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
