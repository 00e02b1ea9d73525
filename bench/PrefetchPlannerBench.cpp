// The wave planner on generated programs of many plays must stay linear in
// the size of the play/load graph: every pass is one walk, and no step
// searches the graph again for each node. (The work per node is constant;
// the time per node still rises once the graph and the planner's per-node
// records outgrow the caches, so the fit is against N.)

#include "asm/AsmCommands.hpp"
#include "asm/GraphLinks.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"
#include "frontend/Value.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/PrefetchPlanner.hpp"
#include "wavetable/WavetableFront.hpp"
#include "wavetable/WavetableIR.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using velora::Node;
using NodePtr = std::shared_ptr<Node>;

// One compile's world on MELKA: the waves, the tables and the builders.
struct World {
    explicit World(int32_t waveCount, std::size_t samples)
    {
        config.deviceType = velora::AwgDeviceType::MELKA;
        for (int32_t i = 0; i < waveCount; ++i) {
            auto wave = front->addGeneratedWaveform(velora::Signal(std::vector<double>(samples, 0.5), 1), "rect",
                                                    {velora::Value(i)});
            names.push_back(wave->name);
        }
        commands = std::make_shared<velora::AsmCommands>(config, front, [](const std::string&) {});
    }

    std::unique_ptr<velora::PrefetchPlanner> planner(const NodePtr& root)
    {
        auto table = std::make_shared<velora::WavetableIR>(*front, constants, 0, 0, "",
                                                           std::weak_ptr<velora::CancelCallback>{});
        velora::linkParents(root);
        return std::make_unique<velora::PrefetchPlanner>(config, constants, commands, root, table,
                                                         [](const std::string&) {},
                                                         std::weak_ptr<velora::CancelCallback>{});
    }

    // Like a program's placeholder entries, `placeholders` holds every node
    // made, so that a long chain is not freed by one deep recursion.
    NodePtr node(int type, int asmId, const std::string* wave = nullptr)
    {
        auto made = std::make_shared<Node>(type, asmId, 1);
        placeholders.push_back(made);
        if (wave) {
            made->setWave(*wave, 0);
            made->deviceIndex = 0;
        }
        return made;
    }

    velora::GlobalResources scope{std::make_shared<velora::StaticResources>(nullptr)};
    velora::AWGCompilerConfig config;
    velora::DeviceConstants constants = velora::getDeviceConstants(velora::AwgDeviceType::MELKA);
    std::shared_ptr<velora::WavetableFront> front = std::make_shared<velora::WavetableFront>(constants, 0, 0, "");
    std::shared_ptr<velora::AsmCommands> commands;
    std::vector<std::string> names;
    std::vector<NodePtr> placeholders;

    // Frees the nodes in program order, as a program's entries are freed.
    void dropProgram()
    {
        for (auto& placeholder : placeholders) {
            placeholder.reset();
        }
        placeholders.clear();
    }
};

// A generated program of `plays` plays: runs of plays of one wave, a
// variable set before each run, every fourth run in a loop and every fourth
// in an if/else.
NodePtr generatedProgram(World& world, int64_t plays)
{
    NodePtr root = world.node(velora::eLOAD, 0);
    NodePtr tail = root;
    auto append = [&](const NodePtr& n) {
        tail->next = n;
        tail = n;
    };
    int asmId = 1;
    for (int64_t made = 0, run = 0; made < plays; ++run) {
        const std::string& wave = world.names[static_cast<std::size_t>(run) % world.names.size()];
        auto setVar = world.node(velora::eSETVAR, asmId++);
        setVar->indexOffsetReg = velora::AsmRegister(1);
        NodePtr first = setVar;
        NodePtr last = setVar;
        for (int k = 0; k < 4 && made < plays; ++k, ++made) {
            auto play = world.node(velora::ePLAY, asmId++, &wave);
            last->next = play;
            last = play;
        }
        if (run % 4 == 1) {
            auto loop = world.node(velora::eLOOP, asmId++);
            loop->loop = first;
            append(loop);
        } else if (run % 4 == 3) {
            auto branch = world.node(velora::eBRANCH, asmId++);
            branch->branches = {first, world.node(velora::eRATE, asmId++)};
            append(branch);
        } else {
            append(first);
            tail = last;
        }
    }
    return root;
}

void BM_AnalyzeGraph(benchmark::State& state)
{
    World world(8, 64);
    for (auto _ : state) {
        state.PauseTiming();
        auto planner = world.planner(generatedProgram(world, state.range(0)));
        state.ResumeTiming();
        planner->analyzeGraph();
        state.PauseTiming();
        planner.reset();
        world.dropProgram();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// Analysis and cache planning in cache mode: the waves do not fit into the
// cache together, so loads are hoisted and merged and every load is placed.
void BM_PlanCache(benchmark::State& state)
{
    World world(8, 20000);
    for (auto _ : state) {
        state.PauseTiming();
        auto planner = world.planner(generatedProgram(world, state.range(0)));
        state.ResumeTiming();
        planner->analyzeGraph();
        for (const auto& wave : planner->getUsedWaveforms(0)) {
            wave->load = true;
        }
        planner->planCache();
        state.PauseTiming();
        planner.reset();
        world.dropProgram();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// Instruction generation after cache planning: one placeholder entry per
// node of the program, and every node's instructions inserted before it.
void BM_GenerateAsmList(benchmark::State& state)
{
    World world(8, 20000);
    for (auto _ : state) {
        state.PauseTiming();
        auto planner = world.planner(generatedProgram(world, state.range(0)));
        std::vector<velora::Asm> program;
        program.reserve(world.placeholders.size());
        for (const auto& made : world.placeholders) {
            velora::Asm entry(0);
            entry.asmId = made->asmId;
            program.push_back(std::move(entry));
        }
        planner->analyzeGraph();
        for (const auto& wave : planner->getUsedWaveforms(0)) {
            wave->load = true;
        }
        planner->planCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(planner->generateAsmList(program));
        state.PauseTiming();
        planner.reset();
        program.clear();
        world.dropProgram();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_GenerateAsmList)
    ->RangeMultiplier(4)->Range(2500, 160000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PlanCache)
    ->RangeMultiplier(4)->Range(2500, 160000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_AnalyzeGraph)
    ->RangeMultiplier(4)->Range(2500, 160000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
