// Cache planning: the choice between preloading every wave and streaming
// waves through the cache, the preload loads, the start synchronisation
// node, and the order of the planning steps.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/GraphLinks.hpp"
#include "asm/GraphWalks.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "frontend/CompileCounters.hpp"
#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace velora {

void PrefetchPlanner::planCache()
{
    // Only on the Lunde SG kind is a wave memory extent beyond the memory size an error, and it is
    // raised before any node is inserted or moved.
    if (isKindInMask(config->deviceType, awgmask::kLundeSg) && getWaveMemoryExtent() > deviceConstants->waveMemorySize) {
        throw VLAWGCompilerException(ErrorMessages::text(msg::kWaveMemoryFull));
    }
    // Preloading is chosen whenever devicePropsFlag is set, and otherwise only when all waves fit
    // at once. For example, with a 1000-byte memory, 800 bytes of waves are preloaded, while 1200
    // bytes are streamed through the cache.
    preloadAll = config->devicePropsFlag || getTotalWaveBytes() <= deviceConstants->waveMemorySize;

    NodePtr start = root;
    // start becomes the last inserted preload, so the sync node lands behind every preload. If
    // nothing was inserted, start stays root.
    if (preloadAll) {
        start = insertPreloads(root);
    }
    if (start) {
        // No sync node is made for kinds outside Veska and Lunde, and the graph is then left as it
        // is.
        if (NodePtr sync = makeStartSyncNode(*start)) {
            // With a successor, the sync node is spliced in front of it. Without one, it is
            // appended by setting both the next link and the parent link by hand.
            if (start->next) {
                insertBefore(start->next, sync);
            } else {
                start->next = sync;
                sync->parent = start;
            }
        }
    }
    if (!preloadAll) {
        // This only picks the warning text, which is shown only when a warning callback is set.
        const bool alignedAcrossDevices =
            config->channelGrouping > 1 && isKindInMask(config->deviceType, awgmask::kVeska);
        if (warning) {
            warning(ErrorMessages::text(alignedAcrossDevices ? msg::kCacheFullLoadNotAligned : msg::kCacheFullGaplessNotGuaranteed));
        }
        hoistLoads(root);
    }
    // This step runs on both paths, after the sync node is already in the graph.
    hoistLoadsAboveSync(root);

    // Root's own configuration seeds propagation, which runs only after every graph edit above, so
    // inserted preloads and the sync node are covered too.
    root->currentCwvf = root->config;
    propagatePlayConfig(root);
    forgetLoadsOfWaves();
    planNode(root, cache);
}

// Chains one new load per wave that needs loading after start, in the order of the wave list. It
// moves onto that load the plays of the analysis loads for the same wave, and unlinks those loads.
// It returns the last new load, or start when none is made.
PrefetchPlanner::NodePtr PrefetchPlanner::insertPreloads(const NodePtr& start)
{
    if (!start || !start->next) {
        return start;
    }
    const int32_t device = config->deviceIndex;
    WaveList preloaded = getUsedWaveforms(static_cast<uint64_t>(device));
    // Waves whose needsLoad is false are dropped and get no preload.
    std::erase_if(preloaded, [](const std::shared_ptr<WaveformIR>& wave) { return !wave->needsLoad; });
    if (preloaded.empty()) {
        // A program without waves to load need not be walked for loads.
        return start;
    }
    // The loads that the analysis made for single plays, by wave, in the
    // order of a walk below start: one walk for all waves.
    std::unordered_map<std::string, std::vector<NodePtr>> loadsByWave;
    // The walk starts below start, so start itself is never gathered. If a wave has three
    // single-play loads, its vector holds those three nodes in walk order.
    walkGraph(start->next, [&loadsByWave](const NodePtr& node) {
        if (node->type == eLOAD) {
            if (const auto wave = node->getWave()) {
                loadsByWave[*wave].push_back(node);
            }
        }
    });

    NodePtr current = start;
    for (const auto& wave : preloaded) {
        // Every preload takes start's asmId, because current's asmId is passed on down the chain.
        // So all their instructions go in front of start's placeholder.
        auto load = asmCommands->nodeArena().make(eLOAD, current->asmId, config->channelGrouping);
        load->setWave(wave->name, device);
        load->deviceIndex = device;
        NodeInfo& loadInfo = info(load);
        // With devicePropsFlag set, the load is addressed by a wave address register and keeps the
        // wave's resident flag. Otherwise it gets a cache position register.
        if (config->devicePropsFlag) {
            loadInfo.waveAddressReg = AsmRegister(compileCounters::newRegister());
            loadInfo.resident = wave->resident;
        } else {
            loadInfo.cachePositionReg = AsmRegister(compileCounters::newRegister());
        }
        // Inserting before current's successor and then advancing current keeps the order. For
        // waves A and B this gives start, load A, load B, then the old successor.
        insertBefore(current->next, load);
        current = load;

        // The wave's loads give their plays to the preload and leave.
        const auto found = loadsByWave.find(wave->name);
        if (found == loadsByWave.end()) {
            continue;
        }
        for (const NodePtr& replaced : found->second) {
            // Every weak play pointer is moved, even an expired one, but only live plays are
            // attached to the new load.
            for (const auto& weakPlay : replaced->play) {
                load->play.push_back(weakPlay);
                if (auto play = weakPlay.lock()) {
                    attachPlayToLoad(play, load, config->devicePropsFlag);
                }
            }
            // The replaced load's successor takes its place under its parent.
            replaceChild(replaced->parent.lock(), replaced, replaced->next);
        }
    }
    return current;
}

PrefetchPlanner::NodePtr PrefetchPlanner::makeStartSyncNode(const Node& start) const
{
    const AwgDeviceType kind = config->deviceType;
    int32_t type = 0;
    // The grouping test comes first, so a Veska device with channelGrouping 1 gets eAWG_READY
    // rather than eSYNC_DASTRO.
    if (config->channelGrouping > 1 && isKindInMask(kind, awgmask::kVeska)) {
        type = eSYNC_DASTRO;
    } else if (isKindInMask(kind, awgmask::kVeska | awgmask::kLunde)) {
        type = eAWG_READY;
    } else {
        return nullptr;
    }
    // The node shares start's asmId, so its instructions are placed in front of the same
    // placeholder as start.
    return asmCommands->nodeArena().make(type, start.asmId, config->channelGrouping);
}

}  // namespace velora
