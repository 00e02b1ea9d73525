// The planner's construction, its per-node records, the used-wave recording
// and the graph edits that several planning steps share.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/GraphLinks.hpp"
#include "asm/Node.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableIR.hpp"

#include <algorithm>
#include <stdexcept>

namespace velora {

namespace {
std::size_t deviceCount(const AWGCompilerConfig& config)
{
    // A negative grouping throws the same length_error that building a vector of that size would,
    // while usedWaves is being built.
    if (config.channelGrouping < 0) {
        throw std::length_error("cannot create std::vector larger than max_size()");
    }
    return static_cast<std::size_t>(config.channelGrouping);
}
}  // namespace

PrefetchPlanner::PrefetchPlanner(const AWGCompilerConfig& config, const DeviceConstants& deviceConstants,
                                 std::shared_ptr<AsmCommands> asmCommands, NodePtr root,
                                 std::shared_ptr<WavetableIR> wavetable, Reporter warning,
                                 std::weak_ptr<CancelCallback> cancel)
    : config(&config),
      deviceConstants(&deviceConstants),
      root(std::move(root)),
      asmCommands(std::move(asmCommands)),
      cache(std::make_shared<Cache>(deviceConstants.waveMemorySize,
                                    static_cast<uint32_t>(deviceConstants.cacheGranularity),
                                    config.devicePropsFlag)),
      usedWaves(deviceCount(config)),
      wavetable(std::move(wavetable)),
      warning(std::move(warning)),
      cancel(std::move(cancel))
{
    // this->root because the parameter was moved from; this makes root's record, the table's
    // first, with the whole cache free.
    info(this->root).freeCache = cache->getSize();
}

const NodeInfo& PrefetchPlanner::existingInfo(const NodePtr& node) const
{
    // find never creates a record, unlike info, so a node no step touched throws here.
    const NodeInfo* found = nodeInfo.find(node.get());
    if (!found) {
        throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    return *found;
}

void PrefetchPlanner::recordUsedWaves(const Node& node)
{
    // Only devices both lists cover are recorded; waves a node names for devices beyond the
    // configured count are ignored.
    const std::size_t devices = std::min(usedWaves.size(), node.wavesPerDev.size());
    for (std::size_t k = 0; k < devices; ++k) {
        // A device entry without a wave adds nothing.
        if (node.wavesPerDev[k]) {
            usedWaves[k].add(*node.wavesPerDev[k]);
        }
    }
}

void PrefetchPlanner::insertBefore(NodePtr node, NodePtr newNode)
{
    velora::insertBefore(std::move(node), std::move(newNode));
}

void PrefetchPlanner::attachPlayToLoad(const NodePtr& play, const NodePtr& load, bool preload)
{
    // Without a load the play keeps its loadNode and registers as they were.
    if (!load) {
        return;
    }
    play->loadNode = load;
    if (preload) {
        // Preload mode shares the wave-address register, cache mode the cache-position register;
        // the other register is left as the play had it, and info creates the load's record with
        // defaults if it had none.
        info(play).waveAddressReg = info(load).waveAddressReg;
    } else {
        info(play).cachePositionReg = info(load).cachePositionReg;
    }
}

}  // namespace velora
