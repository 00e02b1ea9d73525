#pragma once

#include "frontend/AsmRegister.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace velora {

class Node;

// The work stack of the load-planning pass. Besides the nodes still to be
// handled it knows, for each of them, the loop nodes whose bodies hold it
// (innermost first), so that a setvar finds its loops without walking up
// the graph.
class LoadPlanningWalk {
public:
    struct Loop {
        std::shared_ptr<Node> node;
        int32_t outer;  // index of the next loop outward, -1 for none
        // The setvar copies at the head of the body: the registers copied so
        // far, and the two copies made last (top is the body's head), each
        // marked whether an earlier copy set its register already.
        std::vector<AsmRegister> copiedRegisters{};
        Node* top = nullptr;
        Node* second = nullptr;
        bool topRepeats = false;
        bool secondRepeats = false;
    };

    explicit LoadPlanningWalk(std::shared_ptr<Node> start);

    bool empty() const { return entries.empty(); }
    // The next node to handle (may be empty); its loops become current.
    std::shared_ptr<Node> pop();
    // A node inside the same loops as the node last popped.
    void push(std::shared_ptr<Node> node);
    // The body of the loop node last popped.
    void pushLoopBody(std::shared_ptr<Node> body);

    // The loops whose bodies hold the node last popped, innermost first.
    template <typename Visitor>
    void forEachLoop(Visitor&& visit)
    {
        for (int32_t k = current; k >= 0; k = loops[static_cast<std::size_t>(k)].outer) {
            visit(loops[static_cast<std::size_t>(k)]);
        }
    }

private:
    struct Entry {
        std::shared_ptr<Node> node;
        int32_t loop;  // innermost loop, -1 for none
    };

    std::vector<Entry> entries;
    std::vector<Loop> loops;
    std::shared_ptr<Node> popped;
    int32_t current = -1;
};

}  // namespace velora
