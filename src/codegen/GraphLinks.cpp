/*
 * Keeps the next, branches and loop links of the Node graph: linkParents fills in parent links
 * with an iterative depth-first walk, lastNextNode follows next links to the end of a chain, and
 * the two appendLoopBody functions attach a node at the end of a loop node's body chain, one of
 * them also passing on an asmId.
 */
#include "codegen/GraphLinks.hpp"

#include "asm/Node.hpp"

#include <deque>

namespace velora {

void linkParents(std::shared_ptr<Node> root)
{
    // An explicit stack: generated graphs can be deeper than the call stack.
    std::deque<std::shared_ptr<Node>> stack;
    stack.push_back(std::move(root));
    auto adopt = [&stack](const std::shared_ptr<Node>& parent, const std::shared_ptr<Node>& child) {
        if (child) {
            child->parent = parent;
            stack.push_back(child);
        }
    };
    while (!stack.empty()) {
        // Taking nodes from the back makes the walk depth-first, and a null root is simply
        // skipped.
        std::shared_ptr<Node> node = std::move(stack.back());
        stack.pop_back();
        if (!node) {
            continue;
        }
        adopt(node, node->next);
        for (const auto& branch : node->branches) {
            adopt(node, branch);
        }
        adopt(node, node->loop);
    }
}

std::shared_ptr<Node> lastNextNode(std::shared_ptr<Node> node)
{
    // The node must not be null; the walk stops at the first node without a next link.
    while (node->next) {
        node = node->next;
    }
    return node;
}

void appendLoopBody(const std::shared_ptr<Node>& loop, const std::shared_ptr<Node>& node)
{
    if (!loop || !node) {
        return;
    }
    if (!loop->loop) {
        loop->loop = node;
    } else {
        lastNextNode(loop->loop)->next = node;
    }
}

void appendLoopBodyKeepAsmId(const std::shared_ptr<Node>& loop, const std::shared_ptr<Node>& node)
{
    if (!loop || !node) {
        return;
    }
    if (!loop->loop) {
        // The asmId is copied before the link is made, so the new body node shares the id of
        // whatever it follows.
        node->asmId = loop->asmId;
        loop->loop = node;
    } else {
        auto last = lastNextNode(loop->loop);
        node->asmId = last->asmId;
        last->next = node;
    }
}

}  // namespace velora
