#pragma once

#include <memory>

namespace velora {

class Node;

// Links the graph nodes of consecutive pieces of code (unrolled loop passes,
// the statements of a case) into one next-link chain. The tail is kept, so
// that appending stays linear in the number of nodes and a piece that made no
// node does not cut the pieces after it off the chain.
class NodeChain {
public:
    // Starts with the chain that begins at head (may be null).
    explicit NodeChain(std::shared_ptr<Node> head = nullptr);

    // Puts the chain that starts at first behind the current tail; a null
    // first changes nothing.
    void append(const std::shared_ptr<Node>& first);

    const std::shared_ptr<Node>& head() const { return head_; }

private:
    std::shared_ptr<Node> head_;
    std::shared_ptr<Node> tail_;
};

}  // namespace velora
