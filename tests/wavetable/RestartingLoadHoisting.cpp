/*
 * Walks the node graph from start with an explicit stack, letting the planner record each node
 * that has a parent and try to hoist each linked load that has one; every hoist that does not
 * leave the load in place pushes start again.
 */
#include "RestartingLoadHoisting.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "wavetable/PrefetchPlanner.hpp"

#include <vector>

namespace velora::testing {

void hoistLoadsRestarting(PrefetchPlanner& planner, const std::shared_ptr<Node>& start)
{
    std::vector<std::shared_ptr<Node>> stack{start};
    auto push = [&stack](const std::shared_ptr<Node>& node) {
        if (node) {
            stack.push_back(node);
        }
    };
    while (!stack.empty()) {
        const std::shared_ptr<Node> node = std::move(stack.back());
        stack.pop_back();
        // lock() gives null for a node with no parent or an expired one, so such a node is neither
        // recorded nor hoisted.
        const std::shared_ptr<Node> above = node->parent.lock();
        if (above) {
            planner.info(node);
        }
        if (node->type != eLOAD) {
            push(node->next);
            if (node->type == eBRANCH) {
                for (const auto& entry : node->branches) {
                    push(entry);
                }
            } else if (node->type == eLOOP) {
                push(node->loop);
            }
            continue;
        }
        if (!above) {
            push(node->next);
            continue;
        }
        // An unlinked load ends its path: nothing after it is pushed.
        if (!PrefetchPlanner::isLinked(*node)) {
            continue;
        }
        if (planner.hoistLoad(node).kind == PrefetchPlanner::HoistStep::eSTAY) {
            push(node->next);
        } else {
            push(start);
        }
    }
}

}  // namespace velora::testing
