#pragma once

#include <memory>

namespace velora {
class Node;
class PrefetchPlanner;
}  // namespace velora

namespace velora::testing {

// Load hoisting as first written: after every change the walk starts over
// from the top, while the nodes still on the stack are handled too. Its
// cost grows with the square of the graph; it serves as the oracle that the
// planner's single walk must agree with on small graphs.
void hoistLoadsRestarting(PrefetchPlanner& planner, const std::shared_ptr<Node>& start);

}  // namespace velora::testing
