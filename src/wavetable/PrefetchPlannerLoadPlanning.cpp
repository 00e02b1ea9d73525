// The first analysis pass: loads for plays, loads moved to locks, empty
// branch bodies dropped, setvars copied into the loops around them, and the
// graph edits it shares with cache planning.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/GraphLinks.hpp"
#include "asm/GraphWalks.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "frontend/CompileCounters.hpp"
#include "frontend/Resources.hpp"
#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CancelScope.hpp"
#include "wavetable/LoadPlanningWalk.hpp"
#include "wavetable/WavetableIR.hpp"

#include <algorithm>

namespace velora {

namespace {
std::vector<std::string> waveNames(const Node& node)
{
    std::vector<std::string> names;
    for (const auto& wave : node.wavesPerDev) {
        if (wave) {
            names.push_back(*wave);
        }
    }
    return names;
}
}  // namespace

bool PrefetchPlanner::isLinked(const Node& node)
{
    const NodePtr parent = node.parent.lock();
    if (!parent) {
        return false;
    }
    if (parent->next.get() == &node || parent->loop.get() == &node) {
        return true;
    }
    return std::any_of(parent->branches.begin(), parent->branches.end(),
                       [&](const NodePtr& entry) { return entry.get() == &node; });
}

void PrefetchPlanner::markWavesNeedLoad(const std::vector<std::string>& names)
{
    for (const auto& name : names) {
        if (auto wave = wavetable->getWaveform(name)) {
            wave->needsLoad = true;
        }
    }
}

PrefetchPlanner::NodePtr PrefetchPlanner::createLoad(const NodePtr& node)
{
    if ((node->type != ePLAY && node->type != eTABLE) || !node->loadNode.expired() || node->config.dummy) {
        return nullptr;
    }
    const AsmRegister reg(compileCounters::newRegister());
    auto load = asmCommands->nodeArena().make(eLOAD, node->asmId, config->channelGrouping);
    load->deviceIndex = config->deviceIndex;
    load->wavesPerDev = node->wavesPerDev;
    load->indexOffsetReg = node->indexOffsetReg;
    NodeInfo& loadInfo = info(load);
    NodeInfo& playInfo = info(node);
    if (config->devicePropsFlag) {
        loadInfo.waveAddressReg = reg;
        playInfo.waveAddressReg = reg;
    } else {
        loadInfo.cachePositionReg = reg;
        playInfo.cachePositionReg = reg;
    }
    node->loadNode = load;
    load->play.push_back(node);
    markWavesNeedLoad(waveNames(*node));
    recordUsedWaves(*node);
    return load;
}

void PrefetchPlanner::addLoadForPlay(const NodePtr& node)
{
    if (NodePtr load = createLoad(node)) {
        insertBefore(node, load);
    }
}

bool PrefetchPlanner::mergeLoads(const NodePtr& oldLoad, const NodePtr& newLoad)
{
    if (!oldLoad || !newLoad || oldLoad->type != eLOAD || newLoad->type != eLOAD) {
        return false;
    }
    if (newLoad->loadNode.expired()) {
        for (const auto& weakPlay : oldLoad->play) {
            const NodePtr play = weakPlay.lock();
            if (!play) {
                continue;
            }
            // A play is listed by the load it is attached to, so one already
            // attached to newLoad is listed there; no search of the list.
            const bool listed = play->loadNode.lock() == newLoad;
            attachPlayToLoad(play, newLoad, config->devicePropsFlag);
            if (!listed) {
                newLoad->play.push_back(play);
            }
        }
    }
    const bool removed = isLinked(*oldLoad);
    removeNode(oldLoad);
    return removed;
}

void PrefetchPlanner::pruneBranch(const NodePtr& branch, LoadPlanningWalk& walk)
{
    auto& entries = branch->branches;
    const std::size_t before = entries.size();
    std::erase_if(entries, [](const NodePtr& entry) { return !entry; });
    if (entries.size() != before) {
        branch->branchMaySkipAllBodies = true;
    }
    if (entries.empty()) {
        if (NodePtr parent = branch->parent.lock()) {
            replaceChild(parent, branch, branch->next);
            walk.push(branch->next);
        }
        return;
    }
    walk.push(branch->next);
    for (const auto& entry : entries) {
        walk.push(entry);
    }
}

void PrefetchPlanner::copySetVarIntoLoops(const NodePtr& setVar, LoadPlanningWalk& walk)
{
    // Behind a loop the variable is set once; only the loops whose bodies
    // hold the setvar get a copy (and no copy is made for the others). The
    // copies gather at the body's head, the latest on top.
    //
    // Of those copies a load that climbs to the head sees only the lowest
    // one of each register (a load stops below the first copy of its own
    // register) and the two on top (the last passed lends its identity to a
    // load that stops below the top or leaves the body). A copy that falls
    // between them and repeats a register is passed unseen by every load, so
    // the two on top move up instead of a third being added: a setvar deep
    // in nested loops costs each loop around it a few stores, not a node.
    const AsmRegister reg = setVar->indexOffsetReg;
    walk.forEachLoop([&](LoadPlanningWalk::Loop& loop) {
        const bool repeats = std::find(loop.copiedRegisters.begin(), loop.copiedRegisters.end(), reg) !=
                             loop.copiedRegisters.end();
        if (!repeats) {
            loop.copiedRegisters.push_back(reg);
        }
        // A load takes the identity of each copy it passes (one above zero),
        // so the dropped copy goes unseen only below a top that has one.
        // The copies stay a chain of their own at the body's head; should
        // anything come between, the chain starts afresh above it.
        const bool topIsHead = loop.top != nullptr && loop.top == loop.node->loop.get();
        if (topIsHead && loop.second && loop.secondRepeats && loop.top->asmId > 0) {
            loop.second->asmId = loop.top->asmId;
            loop.second->indexOffsetReg = loop.top->indexOffsetReg;
            loop.secondRepeats = loop.topRepeats;
            loop.top->asmId = setVar->asmId;
            loop.top->indexOffsetReg = reg;
            loop.topRepeats = repeats;
            return;
        }
        auto copy = asmCommands->nodeArena().make(eSETVAR, setVar->asmId, config->channelGrouping);
        copy->indexOffsetReg = reg;
        insertBefore(loop.node->loop, copy);
        loop.second = topIsHead ? loop.top : nullptr;
        loop.secondRepeats = loop.topRepeats;
        loop.top = copy.get();
        loop.topRepeats = repeats;
    });
}

void PrefetchPlanner::moveLoadToLock(const NodePtr& lock)
{
    const auto wave = wavetable->getWaveform(lock->getWave());
    if (!wave) {
        return;
    }
    NodePtr load;
    for (NodePtr play = findNextPlay(lock->next, wave); play; play = findNextPlay(play->next, wave)) {
        if (NodePtr old = play->loadNode.lock()) {
            removeNode(old);
        }
        if (!load) {
            load = createLoad(play);
            if (load) {
                load->asmId = lock->asmId;
                insertBefore(lock, load);
            }
        } else {
            mergeLoads(play->loadNode.lock(), load);
        }
    }
}

void PrefetchPlanner::planLoads(const NodePtr& start)
{
    LoadPlanningWalk walk(start);
    CancelCountdown ticks(kCancelStride);
    while (!walk.empty()) {
        ticks.tick();
        const NodePtr node = walk.pop();
        if (!node) {
            continue;
        }
        switch (node->type) {
        case eLOAD:
            if (node->getWave() && node->play.empty()) {
                markWavesNeedLoad(waveNames(*node));
                recordUsedWaves(*node);
            }
            break;
        case ePLAY:
        case eTABLE:
            addLoadForPlay(node);
            break;
        case eBRANCH:
            pruneBranch(node, walk);
            continue;
        case eLOOP:
            if (node->next) {
                walk.push(node->next);
            }
            if (node->loop) {
                walk.pushLoopBody(node->loop);
            }
            continue;
        case eSETVAR:
            copySetVarIntoLoops(node, walk);
            break;
        case eLOCK:
            if (!config->devicePropsFlag) {
                moveLoadToLock(node);
            }
            break;
        case eDUMMYPLAY:
            markWavesNeedLoad(waveNames(*node));
            recordUsedWaves(*node);
            break;
        case ePLAINLOAD:
            recordUsedWaves(*node);
            break;
        default:
            break;
        }
        if (node->next) {
            walk.push(node->next);
        }
    }
}

}  // namespace velora
