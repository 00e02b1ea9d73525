// Assembling must stay linear in the program's length: every label reference
// is resolved through the label table, never by a search of the program.

#include "asm/AWGAssembler.hpp"
#include "asm/MnemonicTable.hpp"
#include "support/DeviceConstants.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using velora::Assembler;
using velora::AsmRegister;
using velora::AsmValue;

Assembler instruction(const char* mnemonic)
{
    return Assembler(velora::lookupOpcode(mnemonic));
}

// A program of blocks of register arithmetic; every block has a label, a
// backward and a forward branch, a store and a play word.
std::vector<Assembler> makeProgram(std::size_t statements)
{
    constexpr std::size_t kBlockSize = 7;
    std::vector<Assembler> program;
    program.reserve(statements);
    auto label = [](std::size_t block) {
        Assembler record(Assembler::eLABEL);
        record.label = "block_" + std::to_string(block);
        return record;
    };

    std::size_t block = 0;
    for (; program.size() + kBlockSize < statements; ++block) {
        program.push_back(label(block));

        Assembler addi = instruction("addi");
        addi.reg2 = AsmRegister(1 + static_cast<int>(block % 15));
        addi.reg1 = AsmRegister(0);
        addi.values = {AsmValue(static_cast<int32_t>(block % 100000))};
        program.push_back(addi);

        Assembler addr = instruction("addr");
        addr.reg3 = AsmRegister(2);
        addr.reg1 = AsmRegister(3);
        program.push_back(addr);

        Assembler st = instruction("st");
        st.reg1 = AsmRegister(2);
        st.values = {AsmValue(uint32_t{105})};
        program.push_back(st);

        Assembler cwvf = instruction("cwvf");
        cwvf.values = {AsmValue(uint32_t{0x80000F})};
        program.push_back(cwvf);

        Assembler back = instruction("brnz");
        back.reg1 = AsmRegister(2);
        back.label = "block_" + std::to_string(block / 2);
        program.push_back(back);

        Assembler forward = instruction("brz");
        forward.reg1 = AsmRegister(1);
        forward.label = "block_" + std::to_string(block + 1);
        program.push_back(forward);
    }
    // The target of the last forward branch, then padding to the exact size.
    program.push_back(label(block));
    while (program.size() < statements) {
        program.push_back(Assembler(Assembler::eNOP));
    }
    return program;
}

void assembleRecords(benchmark::State& state)
{
    const auto constants = velora::getDeviceConstants(velora::AwgDeviceType::VESKA);
    const std::vector<Assembler> program = makeProgram(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        velora::AWGAssembler assembler(constants);
        assembler.assembleAsmList(program);
        benchmark::DoNotOptimize(assembler.getMachineCode().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * program.size()));
    state.counters["statements/s"] = benchmark::Counter(
        static_cast<double>(program.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void assembleText(benchmark::State& state)
{
    const auto constants = velora::getDeviceConstants(velora::AwgDeviceType::VESKA);
    const auto statements = static_cast<std::size_t>(state.range(0));
    std::string text;
    for (const Assembler& record : makeProgram(statements)) {
        text += record.toString(false);
        text += '\n';
    }
    for (auto _ : state) {
        velora::AWGAssembler assembler(constants);
        benchmark::DoNotOptimize(assembler.assembleStringToExpressionsVec(text).size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * statements));
    state.counters["statements/s"] = benchmark::Counter(
        static_cast<double>(statements), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Two sizes, so that a rate that falls with the length shows at a glance.
BENCHMARK(assembleRecords)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(assembleText)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
