#pragma once

#include "wavetable/PrefetchPlanner.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velora {

// The planner's state, which its steps hand on to each other, opened for
// tests: what a step left behind, and the state a test sets up before it
// runs a later step on its own.
class PrefetchPlannerProbe {
public:
    using NodePtr = PrefetchPlanner::NodePtr;

    explicit PrefetchPlannerProbe(PrefetchPlanner& planner) : planner_(planner) {}

    const NodePtr& root() const { return planner_.root; }
    const std::shared_ptr<Cache>& cache() const { return planner_.cache; }
    const NodeInfoTable& nodeInfo() const { return planner_.nodeInfo; }
    const std::vector<UsedWaveList>& usedWaves() const { return planner_.usedWaves; }
    const std::unordered_map<std::string, bool>& lockedWaves() const { return planner_.lockedWaves; }
    int32_t& maxPathCount() { return planner_.maxPathCount; }
    bool& preloadAll() { return planner_.preloadAll; }
    const PlayConfig& commonConfig() const { return planner_.commonConfig; }
    NodePtr& commonConfigNode() { return planner_.commonConfigNode; }
    bool& commonConfigValid() { return planner_.commonConfigValid; }
    std::vector<PlayConfig>& recordedConfigs() { return planner_.recordedConfigs; }

private:
    PrefetchPlanner& planner_;
};

}  // namespace velora
