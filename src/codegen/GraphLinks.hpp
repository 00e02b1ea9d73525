#pragma once

#include <memory>

namespace velora {

class Node;

// Gives every node reachable from root through next, branches and loop its
// parent link; root's own parent is left alone. There is no visited set: a
// node reached along several paths ends with the parent that reached it last.
void linkParents(std::shared_ptr<Node> root);

// The last node of the next-link chain that starts at node (not null).
std::shared_ptr<Node> lastNextNode(std::shared_ptr<Node> node);

// Appends node to the loop node's body chain (its loop link when empty, else
// behind the chain's last node). A null loop or node does nothing.
void appendLoopBody(const std::shared_ptr<Node>& loop, const std::shared_ptr<Node>& node);

// As appendLoopBody, and the appended node takes the asmId of the chain's
// last node, or of the loop node when it starts the body.
void appendLoopBodyKeepAsmId(const std::shared_ptr<Node>& loop, const std::shared_ptr<Node>& node);

}  // namespace velora
