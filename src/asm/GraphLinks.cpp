/*
 * Edits the play/load graph, in which each node has a next link, a list of branch bodies, a loop
 * body and a weak link back to its parent. linkParents walks down from a root with its own stack
 * and sets the parent of every child it reaches. lastNextNode and the two appendLoopBody functions
 * extend the next chain of a loop body. removeNode and insertBefore cut nodes out or splice them
 * in by following parent links, so those links must be set. replaceChild rewrites whichever link
 * of the parent holds the old child.
 */
#include "asm/GraphLinks.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <deque>

namespace velora {

void linkParents(std::shared_ptr<Node> root)
{
    // An explicit stack: generated graphs can be deeper than the call stack.
    std::deque<std::shared_ptr<Node>> stack;
    stack.push_back(std::move(root));
    CancelCountdown ticks(kCancelStride);
    // A null link is skipped. Every other child gets this node as its parent and is queued, so
    // each reachable link is visited once per path.
    auto adopt = [&stack](const std::shared_ptr<Node>& parent, const std::shared_ptr<Node>& child) {
        if (child) {
            child->parent = parent;
            stack.push_back(child);
        }
    };
    while (!stack.empty()) {
        ticks.tick();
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
    // The loop keeps a pointer to the link itself, so it can follow the chain without copying a
    // shared_ptr at each step. The start node must not be null.
    const std::shared_ptr<Node>* last = &node;
    CancelCountdown ticks(kCancelStride);
    while ((*last)->next) {
        ticks.tick();
        last = &(*last)->next;
    }
    return *last;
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
        // The new node copies the asmId of the node it follows: the loop node when the body is
        // empty, otherwise the last node of the body.
        node->asmId = loop->asmId;
        loop->loop = node;
    } else {
        auto last = lastNextNode(loop->loop);
        node->asmId = last->asmId;
        last->next = node;
    }
}

void removeNode(std::shared_ptr<Node> node)
{
    if (!node) {
        return;
    }
    std::shared_ptr<Node> parent = node->parent.lock();
    // A node with no follower is only unlinked from its parent. A root with a follower just drops
    // that link.
    if (!node->next) {
        if (parent) {
            replaceChild(parent, node, nullptr);
        }
    } else if (!parent) {
        node->next.reset();
    } else {
        // The follower takes the removed node's place wherever the parent held
        // it (next, a branch body or the loop body); the parent's own
        // continuation is left alone so that every live node stays reachable.
        std::shared_ptr<Node> follower = node->next;
        follower->parent = parent;
        replaceChild(parent, node, follower);
        node->next.reset();
    }
    if (node->loop) {
        removeNode(node->loop);
    }
    // Each body is moved out and its slot set to null before the recursion, so the search moves on
    // to the next body and stops once every slot is null.
    for (;;) {
        auto body = std::find_if(node->branches.begin(), node->branches.end(),
                                 [](const std::shared_ptr<Node>& b) { return b != nullptr; });
        if (body == node->branches.end()) {
            break;
        }
        std::shared_ptr<Node> removed = std::move(*body);
        body->reset();
        removeNode(removed);
    }
}

void replaceChild(std::shared_ptr<Node> parent, std::shared_ptr<Node> oldChild, std::shared_ptr<Node> newChild)
{
    if (!parent) {
        return;
    }
    // The next link is checked first, branch bodies only on a branch node, and then the loop body.
    // When no link holds oldChild, nothing is rewritten, but newChild's parent is still set.
    if (parent->next == oldChild) {
        parent->next = newChild;
    } else if (parent->type == eBRANCH) {
        auto match = std::find(parent->branches.begin(), parent->branches.end(), oldChild);
        if (match != parent->branches.end()) {
            if (newChild) {
                *match = newChild;
            } else {
                // A null replacement erases the branch slot, so branches shrinks instead of
                // keeping a null body.
                parent->branches.erase(match);
            }
        }
    } else if (parent->loop == oldChild) {
        parent->loop = newChild;
    }
    if (newChild) {
        newChild->parent = parent;
    }
}

void insertBefore(std::shared_ptr<Node> node, std::shared_ptr<Node> newNode)
{
    // By value: callers pass links such as parent->next, which the edit
    // below overwrites.
    newNode->next = node;
    newNode->parent = node->parent;
    // The parent is locked before node->parent changes, so node must take newNode as its parent
    // only after this call.
    replaceChild(node->parent.lock(), node, newNode);
    node->parent = newNode;
}

}  // namespace velora
