/*
 * Keeps a next-link chain's head and tail so that pieces can be joined end to end.
 */
#include "asm/NodeChain.hpp"

#include "asm/Node.hpp"
#include "asm/GraphLinks.hpp"

namespace velora {

NodeChain::NodeChain(std::shared_ptr<Node> head) : head_(std::move(head))
{
    if (head_) {
        tail_ = lastNextNode(head_);
    }
}

void NodeChain::append(const std::shared_ptr<Node>& first)
{
    if (!first) {
        return;
    }
    if (!head_) {
        head_ = first;
    } else {
        tail_->next = first;
    }
    // The tail moves to the last node of the appended piece, which may hold many nodes.
    tail_ = lastNextNode(first);
}

}  // namespace velora
