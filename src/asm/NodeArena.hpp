#pragma once

#include <memory>

namespace velora {

class Node;

// The storage of the graph nodes one compile makes. A long program makes a
// node for every play, load and setvar, thousands of them, nearly all alive
// until the compile ends; from the heap each cost an allocation and a free,
// and the heap, which shrinks between compiles, gave them fresh small pages
// every time. Here they are cut one after another from blocks: the first
// from the heap, so that a short program maps nothing of its own, and every
// later one a slice of a shared 2 MiB page (support/LargePages.hpp), a few
// faults for all the nodes of a long program.
//
// A node's memory is not reused when it goes: the blocks go together, when
// the arena's owner has let go and its last node is gone, a piece at a time
// and asking to stop between pieces (support/ReleaseAfterStop.hpp). A node
// may outlive the compile and go on any thread; it then touches nothing but
// the count of what is still held, which is atomic; whichever of the owner
// and the nodes (or a weak pointer to one) goes last frees the blocks.
// The nodes are still shared pointers (their control blocks live in the
// arena too), so whoever holds one is unchanged.
class NodeArena {
public:
    NodeArena() noexcept = default;
    ~NodeArena();
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    // Node(type, asmId, deviceCount) in the arena. Only the owner's thread
    // makes nodes. std::bad_alloc when no block can be had.
    std::shared_ptr<Node> make(int type, int asmId, int deviceCount);

private:
    class Blocks;
    template <class T>
    class Allocator;

    // Made with the first node: a compile without any makes none.
    Blocks* blocks_ = nullptr;
};

}  // namespace velora
