#pragma once

#include <functional>
#include <memory>

namespace velora {

class Node;
class WaveformIR;

// Depth-first walks of the play/load graph with an explicit stack, so that
// deep programs cannot overflow the call stack. The graph is a tree (every
// node has one owning link), so no visited set is kept.

// Visits every node reachable from start through next, branch entries (of a
// branch node) and the loop body (of a loop node): a node, then its body or
// branch entries (the last entry first), then its next chain. Empty entries
// are skipped; an empty start visits nothing.
void walkGraph(const std::shared_ptr<Node>& start, const std::function<void(const std::shared_ptr<Node>&)>& visitor);

// The first play node of the wave reachable from start, or empty. The search
// does not pass the unlock node that releases the wave, and an empty entry
// met on the way ends it at once. An empty wave finds nothing.
std::shared_ptr<Node> findNextPlay(const std::shared_ptr<Node>& start, const std::shared_ptr<WaveformIR>& wave);

}  // namespace velora
