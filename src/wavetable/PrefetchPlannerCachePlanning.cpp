// Cache planning: the choice between preloading every wave and streaming
// waves through the cache, the preload loads, the start synchronisation node
// and the walk that gives loads their cache regions.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/AsmOptimizer.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "frontend/Resources.hpp"
#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"

#include <deque>

namespace velora {

namespace {
bool isLundeBOrC(AwgDeviceType kind)
{
    return kind == AwgDeviceType::LUNDEB || kind == AwgDeviceType::LUNDEC_SG;
}
}  // namespace

void PrefetchPlanner::planCache()
{
    // Wave plans come with the analysis of plays and loads; refuse them here
    // too, because the waveform stage goes on after a refused analysis.
    rejectWaves(root);

    if (isLundeBOrC(config->deviceType) && getWaveMemoryExtent() > deviceConstants->waveMemorySize) {
        throw VLAWGCompilerException(ErrorMessages::text(msg::kWaveMemoryFull));
    }
    preloadAll = config->devicePropsFlag || getTotalWaveBytes() <= deviceConstants->waveMemorySize;

    NodePtr start = root;
    if (preloadAll) {
        start = insertPreloads(root);
    }
    if (start) {
        if (NodePtr sync = makeStartSyncNode(*start)) {
            if (start->next) {
                insertBefore(start->next, sync);
            } else {
                start->next = sync;
                sync->parent = start;
            }
        }
    }
    // Cache mode, load hoisting and the propagation of play configurations
    // only matter to programs that play or load waves, which were refused
    // above: in a graph without them every wave fits and nothing is played.

    root->currentCwvf = root->config;
    planNode(root, cache);
}

PrefetchPlanner::NodePtr PrefetchPlanner::insertPreloads(const NodePtr& start)
{
    if (!start || !start->next) {
        return start;
    }
    const int32_t device = config->deviceIndex;
    NodePtr current = start;
    for (const auto& wave : getUsedWaveforms(static_cast<uint64_t>(device))) {
        if (!wave->needsLoad) {
            continue;
        }
        auto load = std::make_shared<Node>(eLOAD, current->asmId, config->channelGrouping);
        load->setWave(wave->name, device);
        load->deviceIndex = device;
        NodeInfo& loadInfo = info(load);
        if (config->devicePropsFlag) {
            loadInfo.waveAddressReg = AsmRegister(Resources::newRegister());
            loadInfo.resident = wave->resident;
        } else {
            loadInfo.cachePositionReg = AsmRegister(Resources::newRegister());
        }
        insertBefore(current->next, load);
        current = load;

        // The loads that the analysis made for single plays of this wave
        // give their plays to the preload and leave the graph.
        std::deque<NodePtr> stack{load->next};
        while (!stack.empty()) {
            NodePtr node = std::move(stack.back());
            stack.pop_back();
            if (!node) {
                continue;
            }
            const auto nodeWave = node->getWave();
            if (node->type == eLOAD && nodeWave && *nodeWave == wave->name) {
                for (const auto& weakPlay : node->play) {
                    load->play.push_back(weakPlay);
                    if (auto play = weakPlay.lock()) {
                        attachPlayToLoad(play, load, config->devicePropsFlag);
                    }
                }
                AsmOptimizer::replaceChild(node->parent.lock(), node, node->next);
            }
            stack.push_back(node->next);
            stack.insert(stack.end(), node->branches.begin(), node->branches.end());
            stack.push_back(node->loop);
        }
    }
    return current;
}

PrefetchPlanner::NodePtr PrefetchPlanner::makeStartSyncNode(const Node& start) const
{
    const AwgDeviceType kind = config->deviceType;
    int32_t type = 0;
    if (config->channelGrouping > 1 && kind == AwgDeviceType::VESKA) {
        type = eSYNC_DASTRO;
    } else if (kind == AwgDeviceType::VESKA || kind == AwgDeviceType::LUNDEA || isLundeBOrC(kind)) {
        type = eAWG_READY;
    } else {
        return nullptr;
    }
    return std::make_shared<Node>(type, start.asmId, config->channelGrouping);
}

void PrefetchPlanner::planNode(const NodePtr& start, const std::shared_ptr<Cache>& view)
{
    for (NodePtr node = start; node; node = node->next) {
        switch (node->type) {
        case eLOAD:
            if (node->getWave()) {
                throwWavesNotPlanned();
            }
            break;
        case ePLAY:
        case eTABLE:
            throwWavesNotPlanned();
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
    }
}

}  // namespace velora
