// The walk of cache planning: every load gets the cache region that holds
// its wave, every play plays its load's region, and branch and loop bodies
// are planned on clones of the cache.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/GraphWalks.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "image/WaveformIR.hpp"
#include "support/CancelScope.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "wavetable/WavetableIR.hpp"

#include <algorithm>
#include <limits>

namespace velora {

void PrefetchPlanner::planNode(const NodePtr& start, const std::shared_ptr<Cache>& view)
{
    NodePtr node = start;
    CancelCountdown ticks(kCancelStride);
    while (node) {
        ticks.tick();
        switch (node->type) {
        case eLOAD: {
            // A load that leaves the graph takes its next with it; the walk
            // goes on there. Only a load can leave, so only a load keeps its
            // next aside.
            NodePtr successor = node->next;
            if (!planLoad(node, *view)) {
                node = std::move(successor);
                continue;
            }
            break;
        }
        case ePLAY:
        case eTABLE:
            planPlay(*node, *view);
            break;
        case eBRANCH:
            for (const auto& entry : node->branches) {
                planNode(entry, view->clone());
            }
            break;
        case eLOOP:
            if (node->loop) {
                planNode(node->loop, view->clone());
            }
            break;
        case eLOCK:
        case eUNLOCK:
            // Lock and unlock nodes always name a wave; one without leaves
            // the table alone.
            if (const auto wave = node->getWave()) {
                lockedWaves[*wave] = node->type == eLOCK;
            }
            break;
        default:
            break;
        }
        node = node->next;
    }
}

bool PrefetchPlanner::planLoad(const NodePtr& load, Cache& view)
{
    const auto waveName = load->getWave();
    if (!waveName) {
        return true;
    }
    // A load that reloads a wave an earlier load brought in (load hoisting
    // left it at the end of a loop body).
    if (const NodePtr earlier = load->loadNode.lock()) {
        const Cache::PointerPtr region = info(earlier).cacheRegion;
        if (region && region->segments > 1) {
            info(load).cacheRegion = region;
            return true;
        }
        if (view.contains(region)) {
            view.reactivate(region);
            const NodePtr keeper = findLoadOfWave(region);
            return !(keeper && mergeLoads(load, keeper));
        }
    }
    const NodePtr firstPlay = load->play.empty() ? nullptr : load->play.front().lock();
    const auto wave = wavetable->getWaveform(waveName);
    if (!wave || (!preloadAll && !firstPlay)) {
        return true;
    }
    const auto divisor = static_cast<uint32_t>(maxPathCount);
    Cache::PointerPtr region;
    if (preloadAll || firstPlay->length == 0) {
        region = view.allocate(wave, wave->getByteSize(), lockedWaves, divisor, preloadAll);
    } else {
        const int64_t bytes = int64_t{wave->getChannels()} * firstPlay->length * 2;
        const auto clamped = static_cast<uint32_t>(std::clamp<int64_t>(bytes, 0, std::numeric_limits<uint32_t>::max()));
        region = view.allocate(wave, clamped, lockedWaves, divisor, false);
    }
    info(load).cacheRegion = region;
    if (region->segments > 1) {
        giveLaterPlaysTheirLoads(load);
    }
    return true;
}

void PrefetchPlanner::giveLaterPlaysTheirLoads(const NodePtr& load)
{
    // A streamed wave runs through its double buffer once: a second play
    // from the same load would start from the halves the first left behind.
    std::vector<NodePtr> plays;
    for (const auto& weakPlay : load->play) {
        NodePtr play = weakPlay.lock();
        if (play && std::find(plays.begin(), plays.end(), play) == plays.end()) {
            plays.push_back(std::move(play));
        }
    }
    if (plays.size() < 2) {
        return;
    }
    load->play.assign(1, plays.front());
    for (std::size_t k = 0; k < plays.size(); ++k) {
        const NodePtr& play = plays[k];
        info(play).playMode = Cache::kPlayLastUse;
        if (k == 0) {
            continue;
        }
        play->loadNode.reset();
        if (const NodePtr own = createLoad(play)) {
            info(own).segmentCount = info(play).segmentCount;
            insertBefore(play, own);
        }
    }
    forgetLoadsOfWaves();
}

void PrefetchPlanner::planPlay(Node& play, Cache& view)
{
    if (const NodePtr load = play.loadNode.lock()) {
        view.play(info(load).cacheRegion, static_cast<int32_t>(info(play.shared_from_this()).playMode));
    } else if (!play.config.dummy) {
        throw VLAWGCompilerException(ErrorMessages::format(msg::kPrefetchError, "play without load"));
    }
}

PrefetchPlanner::NodePtr PrefetchPlanner::findLoadOfWave(const Cache::PointerPtr& region)
{
    if (!region || !region->wave) {
        return nullptr;
    }
    if (!loadsIndexed) {
        indexLoadsOfWaves();
    }
    const auto found = loadsOfWave.find(region->wave->name);
    if (found == loadsOfWave.end()) {
        return nullptr;
    }
    // The first load in the search order that is still in the graph.
    LoadList& loads = found->second;
    while (loads.first < loads.nodes.size()) {
        const NodePtr& candidate = loads.nodes[loads.first];
        if (candidate == root || isLinked(*candidate)) {
            return candidate;
        }
        ++loads.first;
    }
    return nullptr;
}

void PrefetchPlanner::forgetLoadsOfWaves()
{
    loadsOfWave.clear();
    loadsIndexed = false;
}

void PrefetchPlanner::indexLoadsOfWaves()
{
    // Every load, in the order of a search from root that looks at a node's
    // next chain before its loop body and branch entries: a wave's first
    // load in the graph is the one that search would find.
    walkGraph(
        root,
        [this](const NodePtr& node) {
            if (node->type == eLOAD) {
                if (const auto wave = node->getWave()) {
                    loadsOfWave[*wave].nodes.push_back(node);
                }
            }
        },
        WalkOrder::NextFirst);
    loadsIndexed = true;
}

}  // namespace velora
