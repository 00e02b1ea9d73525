#pragma once

// A small world for prefetch-planner tests: a configuration and constants
// for one AWG kind, a wave table with generated waves, the instruction
// builders, and helpers that build play/load graphs by hand.

#include "PrefetchPlannerProbe.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "asm/GraphLinks.hpp"
#include "frontend/Value.hpp"
#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/PrefetchPlanner.hpp"
#include "wavetable/WavetableFront.hpp"
#include "wavetable/WavetableIR.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velora {
// Readable failure output for node pointers.
inline void PrintTo(const Node& node, std::ostream* out)
{
    *out << "node " << node.nodeId << " (type " << node.type << ", asmId " << node.asmId << ")";
}
}  // namespace velora

namespace velora::testing {

class PlannerFixture : public ::testing::Test {
protected:
    using NodePtr = std::shared_ptr<Node>;

    // Chooses the kind; the configuration follows the kind's device
    // properties as the compile entry sets them.
    void useKind(AwgDeviceType kind, int32_t devices = 1)
    {
        constants = getDeviceConstants(kind);
        config.deviceType = kind;
        config.channelGrouping = devices;
        config.devicePropsFlag =
            kind == AwgDeviceType::VESKA || kind == AwgDeviceType::LUNDEB || kind == AwgDeviceType::LUNDEC_SG;
        config.fifoPlayMode = constants.fifoPlayMode;
        front = std::make_shared<WavetableFront>(constants, 0, 0, "");
    }

    // A generated wave of the front table; call before planner().
    std::string addWave(std::size_t samples, unsigned channels = 1)
    {
        auto wave = front->addGeneratedWaveform(Signal(std::vector<double>(samples * channels, 0.25), channels),
                                                "rect", {Value(static_cast<int32_t>(waves++))});
        return wave->name;
    }

    NodePtr node(int type, int asmId = 0) const
    {
        return std::make_shared<Node>(type, asmId, config.channelGrouping);
    }

    NodePtr waveNode(int type, const std::string& wave, int asmId = 0) const
    {
        auto made = node(type, asmId);
        made->setWave(wave, config.deviceIndex);
        made->deviceIndex = config.deviceIndex;
        return made;
    }

    // Links the nodes one after another through next; returns the first.
    static NodePtr chain(std::vector<NodePtr> nodes)
    {
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            nodes[i]->next = nodes[i + 1];
            nodes[i + 1]->parent = nodes[i];
        }
        return nodes.front();
    }

    PrefetchPlanner& planner(NodePtr root)
    {
        table = std::make_shared<WavetableIR>(*front, constants, static_cast<int32_t>(config.waveBase), 0, "",
                                              std::weak_ptr<CancelCallback>{});
        commands = std::make_shared<AsmCommands>(config, front, [this](const std::string& text) {
            warnings.push_back(text);
        });
        linkParents(root);
        made = std::make_unique<PrefetchPlanner>(
            config, constants, commands, std::move(root), table,
            [this](const std::string& text) { warnings.push_back(text); }, cancel);
        return *made;
    }

    // The state a planner's steps left behind.
    static PrefetchPlannerProbe probe(PrefetchPlanner& planner) { return PrefetchPlannerProbe(planner); }

    std::shared_ptr<WaveformIR> planned(const std::string& name) const { return table->getWaveform(name); }

    AWGCompilerConfig config;
    DeviceConstants constants = getDeviceConstants(AwgDeviceType::MELKA);
    std::shared_ptr<WavetableFront> front = std::make_shared<WavetableFront>(constants, 0, 0, "");
    std::shared_ptr<WavetableIR> table;
    std::shared_ptr<AsmCommands> commands;
    std::weak_ptr<CancelCallback> cancel;
    std::unique_ptr<PrefetchPlanner> made;
    std::vector<std::string> warnings;
    int32_t waves = 0;

    PlannerFixture() { useKind(AwgDeviceType::MELKA); }
};

}  // namespace velora::testing
