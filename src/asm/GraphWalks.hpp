#pragma once

#include <functional>
#include <memory>

namespace velora {

class Node;
class WaveformIR;

// Depth-first walks of the play/load graph with an explicit stack, so that
// a chain as long as the program cannot overflow the call stack. The graph
// is a tree (every node has one owning link), so no visited set is kept.

// Which of a node's links a walk follows first.
enum class WalkOrder {
    // A branch node's entries (the last entry first) or a loop node's body,
    // each with everything below it, before the node's next chain.
    BodiesFirst,
    // The node's next chain, with everything below it, before its loop body
    // and its branch entries (the last entry first).
    NextFirst,
};

// Visits every node reachable from start through next, branch entries (of a
// branch node) and the loop body (of a loop node), each node before anything
// below it, in the given order. A node's links are read before the visitor
// sees the node: the visitor may move the node (or what hangs below it),
// and the walk goes on along the links the node had when it was reached.
// Empty entries are skipped; an empty start visits nothing.
void walkGraph(const std::shared_ptr<Node>& start, const std::function<void(const std::shared_ptr<Node>&)>& visitor,
               WalkOrder order = WalkOrder::BodiesFirst);

// The first play node of the wave reachable from start, or empty. The search
// does not pass the unlock node that releases the wave, and an empty entry
// met on the way ends it at once. An empty wave finds nothing.
std::shared_ptr<Node> findNextPlay(const std::shared_ptr<Node>& start, const std::shared_ptr<WaveformIR>& wave);

}  // namespace velora
