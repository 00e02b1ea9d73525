// Load hoisting: loads move up while the free cache allows, leave and enter
// loop bodies, and merge into earlier loads of the same wave; loads behind a
// sync_brenlo node move above it.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/AsmOptimizer.hpp"
#include "asm/GraphWalks.hpp"
#include "asm/Node.hpp"
#include "asm/NodeMoves.hpp"
#include "asm/NodeType.hpp"
#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CancelScope.hpp"
#include "wavetable/WavetableIR.hpp"

#include <vector>

namespace velora {

namespace {
PrefetchPlanner::HoistStep merged(std::shared_ptr<Node> slot)
{
    return {PrefetchPlanner::HoistStep::eMERGED, std::move(slot), nullptr, nullptr};
}

PrefetchPlanner::HoistStep moved(std::shared_ptr<Node> slot)
{
    return {PrefetchPlanner::HoistStep::eMOVED, std::move(slot), nullptr, nullptr};
}

std::shared_ptr<Node> lastOfChain(std::shared_ptr<Node> node)
{
    while (node->next) {
        node = node->next;
    }
    return node;
}
}  // namespace

bool PrefetchPlanner::isSameLoad(const NodePtr& a, const NodePtr& b) const
{
    return a->getWave() == b->getWave() && existingInfo(a).segmentCount == existingInfo(b).segmentCount &&
           a->indexOffsetReg == b->indexOffsetReg;
}

PrefetchPlanner::HoistStep PrefetchPlanner::hoistLoad(const NodePtr& load)
{
    const NodePtr above = load->parent.lock();
    const NodePtr below = load->next;
    // The cache bytes that one segment of the load claims.
    auto claimed = [&]() -> uint32_t {
        const auto wave = wavetable->getWaveform(load->getWave());
        const int32_t segments = existingInfo(load).segmentCount;
        const uint32_t bytes = wave ? wave->getByteSize() : 0;
        return segments > 0 ? bytes / static_cast<uint32_t>(segments) : bytes;
    };

    if (above->type == eSETVAR && above->indexOffsetReg == load->indexOffsetReg) {
        // The load needs the variable: it stays behind the setvar.
        const NodePtr setVarParent = above->parent.lock();
        if (setVarParent && setVarParent->type != eLOOP) {
            load->asmId = above->asmId;
        }
        return {};
    }
    if (above->type == ePLAY) {
        if (isSameLoad(load, above)) {
            const NodePtr served = above->loadNode.lock();
            // A streamed wave is loaded again; a play without load has
            // nothing to merge into.
            if (existingInfo(load).segmentCount > 1 || !served || served->type != eLOAD) {
                return {};
            }
            info(above).playMode = 0;
            return mergeLoads(load, served) ? merged(below) : HoistStep{};
        }
        const NodePtr playParent = above->parent.lock();
        if (!playParent || existingInfo(playParent).freeCache < claimed()) {
            return {};
        }
        swapNodes(above, load);
        load->asmId = above->asmId;
        return moved(below);
    }
    if (above->type == eLOAD) {
        load->asmId = above->asmId;
        for (NodePtr earlier = above; earlier && earlier->type == eLOAD && earlier->getWave();
             earlier = earlier->parent.lock()) {
            if (isSameLoad(earlier, load)) {
                mergeLoads(load, earlier);
                return merged(below);
            }
        }
        return {};
    }
    if (existingInfo(above).freeCache < claimed()) {
        return {};
    }
    if (above->type != eLOOP) {
        swapNodes(above, load);
        return moved(below);
    }
    if (above->loop == load) {
        // Out of the loop body; a copy at the body's end reloads the wave for
        // the next round.
        NodePtr clone;
        NodePtr last;
        NodeInfo& loadInfo = info(load);
        if (loadInfo.loopLevel > 0) {
            --loadInfo.loopLevel;
        } else if (load->loadNode.expired()) {
            last = lastOfChain(load);
            clone = cloneLoadNode(*load, asmCommands->nodeArena());
            AsmOptimizer::replaceChild(last, nullptr, clone);
            clone->asmId = last->asmId;
            attachPlayToLoad(clone, load, config->devicePropsFlag);
        }
        const NodePtr slot = load->next;
        swapNodes(above, load);
        return {HoistStep::eMOVED, slot, clone, last};
    }
    if (!above->loop) {
        // Behind a loop without a body there is no end to move into.
        return {};
    }
    // Into the end of the loop body.
    ++info(load).loopLevel;
    const NodePtr last = lastOfChain(above->loop);
    load->asmId = last->asmId;
    AsmOptimizer::replaceChild(above, load, below);
    AsmOptimizer::replaceChild(last, nullptr, load);
    load->next.reset();
    return moved(below);
}

void PrefetchPlanner::hoistLoads(const NodePtr& start)
{
    // One walk in the order of a walk from the top over the changing graph.
    // Every node is handled once when the walk reaches it, and a load again
    // each time it has moved (a revisit): a move changes the graph only at
    // the moved load and at the place it left, and every node above is
    // settled. A revisit pushes nothing below the load: that part was
    // handled already or is still on the stack.
    //
    // A node's next is taken when its entry comes up rather than when the
    // node is handled, so that a load appended later behind the end of a
    // chain is met in its place.
    enum class Take { eNODE, eNEXT_OF, eREVISIT };
    struct Entry {
        NodePtr node;
        Take take;
    };
    std::vector<Entry> stack{{start, Take::eNODE}};
    auto push = [&stack](const NodePtr& node) {
        if (node) {
            stack.push_back({node, Take::eNODE});
        }
    };
    auto pushNextOf = [&](const NodePtr& node) {
        info(node).hoistNext = NodeInfo::NextTaken::ePENDING;
        stack.push_back({node, Take::eNEXT_OF});
    };
    CancelCountdown ticks(kCancelStride);
    while (!stack.empty()) {
        ticks.tick();
        Entry entry = std::move(stack.back());
        stack.pop_back();
        if (entry.take == Take::eNEXT_OF) {
            info(entry.node).hoistNext = NodeInfo::NextTaken::eTAKEN;
            if (!entry.node->next) {
                continue;
            }
            entry = {entry.node->next, Take::eNODE};
        }
        const NodePtr& node = entry.node;
        const bool revisit = entry.take == Take::eREVISIT;
        const NodePtr above = node->parent.lock();
        if (above) {
            info(node);
        }
        if (node->type != eLOAD) {
            pushNextOf(node);
            if (node->type == eBRANCH) {
                for (const auto& branchEntry : node->branches) {
                    push(branchEntry);
                }
            } else if (node->type == eLOOP) {
                push(node->loop);
            }
            continue;
        }
        if (!above) {
            pushNextOf(node);
            continue;
        }
        // A load that left the graph is not handled again.
        if (!isLinked(*node)) {
            continue;
        }
        const bool wasNext = above->next == node;
        const HoistStep step = hoistLoad(node);
        if (step.kind == HoistStep::eSTAY) {
            if (!revisit) {
                pushNextOf(node);
            }
            continue;
        }
        if (!revisit) {
            // The place the load left holds its old next now.
            if (wasNext) {
                pushNextOf(above);
            } else {
                push(step.slot);
            }
        }
        if (step.kind == HoistStep::eMOVED) {
            // A copy behind a chain whose end was passed already is met by
            // no entry; behind the load itself only the first visit's
            // place entry meets it.
            if (step.clone) {
                const bool met = step.cloneBehind == node
                                     ? !revisit
                                     : info(step.cloneBehind).hoistNext != NodeInfo::NextTaken::eTAKEN;
                if (!met) {
                    push(step.clone);
                }
            }
            stack.push_back({node, Take::eREVISIT});
        }
    }
}

void PrefetchPlanner::hoistLoadsAboveSync(const NodePtr& start)
{
    // The walk reads a node's links before the swap moves it.
    NodePtr sync;
    walkGraph(start, [&sync](const NodePtr& node) {
        if (node->type == eLOAD && sync && node->parent.lock() == sync) {
            swapNodes(sync, node);
        } else if (node->type == eSYNC_BRENLO) {
            sync = node;
        } else {
            // Also a load that does not hang right behind the sync node: the
            // walk came to it from elsewhere.
            sync.reset();
        }
    });
}

}  // namespace velora
