#pragma once

#include <memory>

namespace velora {

class Node;

// The edits of the play/load graph (asm/Node.hpp), in one place: the code
// generator links the graph it builds, the optimiser and the wave planner
// edit it.

// Gives every node reachable from root through next, branches and loop its
// parent link; root's own parent is left alone. There is no visited set: a
// node reached along several paths ends with the parent that reached it last.
// Asks to stop every kCancelStride nodes (support/CancelScope.hpp), as does
// lastNextNode: both may walk the whole program.
void linkParents(std::shared_ptr<Node> root);

// The last node of the next-link chain that starts at node (not null).
std::shared_ptr<Node> lastNextNode(std::shared_ptr<Node> node);

// Appends node to the loop node's body chain (its loop link when empty, else
// behind the chain's last node). A null loop or node does nothing.
void appendLoopBody(const std::shared_ptr<Node>& loop, const std::shared_ptr<Node>& node);

// As appendLoopBody, and the appended node takes the asmId of the chain's
// last node, or of the loop node when it starts the body.
void appendLoopBodyKeepAsmId(const std::shared_ptr<Node>& loop, const std::shared_ptr<Node>& node);

// Takes a node out of the graph: its follower takes its place below its
// parent, and its loop and branch bodies go with it. Null does nothing.
void removeNode(std::shared_ptr<Node> node);

// Puts newChild where parent held oldChild (next, a branch body, or the loop
// body); a null newChild drops a branch body. By value: callers pass links
// that the edit overwrites.
void replaceChild(std::shared_ptr<Node> parent, std::shared_ptr<Node> oldChild, std::shared_ptr<Node> newChild);

// Puts newNode in front of node, in node's place below node's parent.
void insertBefore(std::shared_ptr<Node> node, std::shared_ptr<Node> newNode);

}  // namespace velora
