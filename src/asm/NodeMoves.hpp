#pragma once

#include <memory>

namespace velora {

class Node;
class NodeArena;

// Moves b, a child of a (its next, a branch entry or its loop body), one
// step up, above a: G -> a -> b -> O becomes G -> b -> a -> O, where O is
// b's next. b takes the asmId of a (or of the first ancestor of a that is no
// branch or loop) when that is above 0. VLAWGCompilerException (message 162
// with 164) when b does not hang below a.
void swapNodes(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b);

// A new node of the load's type and asmId that loads the same wave for the
// same plays; no links. Made in `arena`.
std::shared_ptr<Node> cloneLoadNode(const Node& load, NodeArena& arena);

}  // namespace velora
