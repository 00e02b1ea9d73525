// Parsing speed of generated Ordo programs, in source lines per second.

#include "frontend/OrdoParser.hpp"
#include "frontend/ParserContext.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A program of `lines` lines mixing declarations, arithmetic, conditions,
// loops and calls, wrapped in a few functions.
std::string generateProgram(int lines)
{
    std::string program;
    // 40 bytes per line is only an estimate used to size the buffer.
    program.reserve(static_cast<std::size_t>(lines) * 40);
    int written = 0;
    auto line = [&](const std::string& text) {
        program += text;
        program += '\n';
        ++written;
    };
    // `written` is checked only between blocks, so the last block can run past `lines`. One cycle
    // of the four cases writes 2 + 5 + 3 + 1 = 11 lines.
    for (int block = 0; written < lines; ++block) {
        const std::string n = std::to_string(block);
        switch (block % 4) {
        case 0:
            line("var v" + n + " = 0x1F + " + n + " * (3 << 2); // counter");
            line("const c" + n + " = 1.5e3 / " + n + ".0;");
            break;
        case 1:
            line("if (v" + n + " > c" + n + " && !(v" + n + " == 3)) {");
            line("  playWave(w" + n + ", 2 * c" + n + ");");
            line("} else {");
            line("  v" + n + " += 4;");
            line("}");
            break;
        case 2:
            line("for (cvar i = 0; i < 8; i++) {");
            line("  setUserReg(i, a[i] | 0b1010);");
            line("}");
            break;
        default:
            line("/* waveform " + n + " */ wave w" + n + " = gauss(1024, 512, 128);");
            break;
        }
    }
    return program;
}

void parseLines(benchmark::State& state, const std::string& program)
{
    // One context serves every iteration, and its error callback only sets the error flag.
    velora::ParserContext context;
    context.setErrorCallback([&](const std::string&, int) { context.setError(); });
    std::vector<std::string> sourceLines;
    for (auto _ : state) {
        // Clearing the vector each iteration means its size after the loop reflects a single
        // parse.
        sourceLines.clear();
        auto root = velora::OrdoParser::parse(context, program, sourceLines);
        benchmark::DoNotOptimize(root.get());
    }
    // The rate uses the number of lines the parser put into `sourceLines`, not the requested
    // count, so any overshoot from the generator is counted too.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(sourceLines.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ParseProgram(benchmark::State& state)
{
    parseLines(state, generateProgram(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ParseProgram)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One expression of many terms: a tree as deep as the expression is long.
void BM_ParseLongExpression(benchmark::State& state)
{
    std::string program = "x = a";
    for (int64_t i = 1; i < state.range(0); ++i) {
        // Odd i adds " + a" on the same line and even i starts a new line with "- b". Arg 100,000
        // gives 100,000 terms over about 50,000 lines, all in one statement.
        program += i % 2 ? " + a" : "\n- b";
    }
    program += ";\n";
    parseLines(state, program);
}
BENCHMARK(BM_ParseLongExpression)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
