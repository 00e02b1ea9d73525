/*
 * Walks the play/load graph depth first with an explicit stack. walkGraph hands every reachable
 * node to a visitor, and findNextPlay stops at the first play node of one wave. Both pop a node,
 * push its links, then act on it. A link pushed last is popped first, and that is how each walk
 * orders its links. Only walkGraph checks for cancellation, once per popped node.
 */
#include "asm/GraphWalks.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "image/WaveformIR.hpp"
#include "support/CancelScope.hpp"

#include <deque>
#include <vector>

namespace velora {

void walkGraph(const std::shared_ptr<Node>& start, const std::function<void(const std::shared_ptr<Node>&)>& visitor,
               WalkOrder order)
{
    // The stack starts with start even when it is null; that entry is popped and skipped.
    std::vector<std::shared_ptr<Node>> stack{start};
    // Only a branch node's entries and a loop node's body count as bodies. Entries go on in order,
    // so the last entry is popped first, and a loop node with no body pushes nothing.
    auto pushBodies = [&stack](const Node& node) {
        if (node.type == eBRANCH) {
            stack.insert(stack.end(), node.branches.begin(), node.branches.end());
        } else if (node.type == eLOOP && node.loop) {
            stack.push_back(node.loop);
        }
    };
    // The planner's walks cover every play of a program; a long one must
    // still stop soon when the compile is cancelled.
    CancelCountdown ticks(kCancelStride);
    while (!stack.empty()) {
        ticks.tick();
        // Moving out of the back before pop_back avoids a reference-count copy of every node.
        std::shared_ptr<Node> node = std::move(stack.back());
        stack.pop_back();
        if (!node) {
            continue;
        }
        // Last pushed, first visited.
        if (order == WalkOrder::NextFirst) {
            pushBodies(*node);
        }
        // Example: node A with next B and loop body L under BodiesFirst pushes B and then L, so L
        // and all below it are visited before B.
        if (node->next) {
            stack.push_back(node->next);
        }
        if (order == WalkOrder::BodiesFirst) {
            pushBodies(*node);
        }
        // The visitor runs only after the node's links are on the stack, so re-linking the node
        // here does not change where the walk goes next.
        visitor(node);
    }
}

std::shared_ptr<Node> findNextPlay(const std::shared_ptr<Node>& start, const std::shared_ptr<WaveformIR>& wave)
{
    if (!wave) {
        return nullptr;
    }
    std::deque<std::shared_ptr<Node>> stack{start};
    while (!stack.empty()) {
        std::shared_ptr<Node> node = std::move(stack.back());
        stack.pop_back();
        if (!node) {
            return nullptr;
        }
        // ofTheWave is false for a node with no wave, so such a node never matches and never stops
        // the next chain.
        const std::optional<std::string> nodeWave = node->getWave();
        const bool ofTheWave = nodeWave && *nodeWave == wave->name;
        if (node->type == ePLAY && ofTheWave) {
            return node;
        }
        // Unlike walkGraph, entries and the loop link are pushed for any node type. They go on
        // before next, so the next chain is searched first.
        stack.insert(stack.end(), node->branches.begin(), node->branches.end());
        if (node->loop) {
            stack.push_back(node->loop);
        }
        // An unlock of the wave cuts off only its next chain; its entries and loop body, already
        // pushed, are still searched.
        if (node->next && !(node->type == eUNLOCK && ofTheWave)) {
            stack.push_back(node->next);
        }
    }
    return nullptr;
}

}  // namespace velora
