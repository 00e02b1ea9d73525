// The optimiser and its register stage must stay close to linear in the
// program's length: every "is this register read or written later" question
// is answered from counts and per-register position lists, never by walking
// the rest of the program.

#include "asm/Asm.hpp"
#include "asm/AsmOptimizer.hpp"
#include "asm/MnemonicTable.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using velora::Asm;
using velora::AsmOptimizer;
using velora::AsmRegister;
using velora::AsmValue;
using velora::Assembler;

const AsmRegister R0{0};

class ProgramBuilder {
public:
    void add(const char* mnemonic, int reg2, int reg1, int32_t value)
    {
        Assembler command(velora::lookupOpcode(mnemonic));
        command.reg2 = AsmRegister(reg2);
        command.reg1 = AsmRegister(reg1);
        command.values.emplace_back(value);
        program.emplace_back(command, line++);
    }
    void store(int reg, int32_t address)
    {
        Assembler command(velora::lookupOpcode("st"));
        command.reg1 = AsmRegister(reg);
        command.values.emplace_back(address);
        program.emplace_back(command, line++);
    }
    void label(const std::string& name)
    {
        Assembler command(Assembler::eLABEL);
        command.label = name;
        program.emplace_back(command, line++);
    }
    void branchIfNotZero(int reg, const std::string& name)
    {
        Assembler command(velora::lookupOpcode("brnz"));
        command.reg1 = AsmRegister(reg);
        command.label = name;
        program.emplace_back(command, line++);
    }
    int fresh() { return nextRegister++; }

    std::vector<Asm> program;
    int line = 1;
    int nextRegister = 1;
};

// Blocks of a constant, a value computed from it, its copy and a store: every
// value lives for a few entries only, and every block takes fresh registers,
// as the code generator hands them out.
std::vector<Asm> straightLine(std::size_t entries)
{
    ProgramBuilder b;
    b.program.reserve(entries);
    while (b.program.size() + 4 <= entries) {
        const int constant = b.fresh();
        const int sum = b.fresh();
        const int copy = b.fresh();
        b.add("addi", constant, 0, 5);
        b.add("addi", sum, constant, 1);
        b.add("addi", copy, sum, 0);
        b.store(copy, 7);
    }
    return b.program;
}

// Three nested counted loops per block, with short-lived values in the
// innermost body; the counters stay live across the loops they drive.
std::vector<Asm> nestedLoops(std::size_t entries)
{
    ProgramBuilder b;
    b.program.reserve(entries);
    int loop = 0;
    auto counted = [&](auto&& body) {
        const int counter = b.fresh();
        const std::string head = "loop" + std::to_string(loop++);
        b.add("addi", counter, 0, 10);
        b.label(head);
        body();
        b.add("addi", counter, counter, -1);
        b.branchIfNotZero(counter, head);
    };
    while (b.program.size() + 64 <= entries) {
        counted([&] {
            counted([&] {
                counted([&] {
                    for (int i = 0; i < 6; ++i) {
                        const int value = b.fresh();
                        const int sum = b.fresh();
                        b.add("addi", value, 0, i);
                        b.add("addi", sum, value, 3);
                        b.store(sum, 9);
                    }
                });
            });
        });
    }
    return b.program;
}

// Twenty constants loaded at the start and used all through: the first
// allocation runs out of registers and the constants are reloaded near their
// uses.
std::vector<Asm> farConstants(std::size_t entries)
{
    ProgramBuilder b;
    b.program.reserve(entries + entries / 2);
    std::vector<int> constants;
    for (int i = 0; i < 20; ++i) {
        constants.push_back(b.fresh());
        b.add("addi", constants.back(), 0, i + 1);
    }
    for (std::size_t i = 0; b.program.size() + 2 <= entries; ++i) {
        const int value = b.fresh();
        b.add("addi", value, constants[i % constants.size()], 1);
        b.store(value, 3);
    }
    return b.program;
}

void runOptimizer(benchmark::State& state, std::vector<Asm> (*make)(std::size_t))
{
    const std::vector<Asm> program = make(static_cast<std::size_t>(state.range(0)));
    // Reloaded constants draw fresh registers from the per-thread counter,
    // which a compile leaves above every register its program uses.
    velora::GlobalResources scope(std::make_shared<velora::StaticResources>(nullptr));
    while (velora::Resources::newRegister() <= static_cast<int>(program.size())) {
    }
    for (auto _ : state) {
        AsmOptimizer optimizer(16, 255, nullptr, nullptr);
        benchmark::DoNotOptimize(optimizer.optimize(program));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(program.size()));
    state.SetComplexityN(static_cast<int64_t>(program.size()));
}

void BM_StraightLineShortLivedValues(benchmark::State& state)
{
    runOptimizer(state, straightLine);
}

void BM_NestedLoops(benchmark::State& state)
{
    runOptimizer(state, nestedLoops);
}

void BM_ConstantsReloadedAfterRunningOut(benchmark::State& state)
{
    runOptimizer(state, farConstants);
}

}  // namespace

BENCHMARK(BM_StraightLineShortLivedValues)
    ->RangeMultiplier(2)->Range(25000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_NestedLoops)
    ->RangeMultiplier(2)->Range(25000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ConstantsReloadedAfterRunningOut)
    ->RangeMultiplier(2)->Range(25000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
