#pragma once

#include "frontend/Expression.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace velora {

// The nodes of one syntax tree and their child lists, in an arena: a node
// costs no allocation of its own, and the whole tree goes at once, without
// walking it. Nodes stay where they are made until the tree is destroyed.
class SyntaxTree {
public:
    SyntaxTree() = default;
    ~SyntaxTree();
    SyntaxTree(const SyntaxTree&) = delete;
    SyntaxTree& operator=(const SyntaxTree&) = delete;

    // A node with the defaults of Expression.
    Expression* make();
    // A node with every field of `node`; it points at the same children.
    Expression* copy(const Expression& node);
    // Appends to the node's children, growing them inside the arena.
    void append(Expression& parent, Expression* child);
    // A node that nothing points at any more (a declaration's type keyword
    // once its declarators have the type): the next make() reuses it.
    void recycle(Expression* node);

    // The tree as a shared pointer to `root` that keeps the whole tree alive;
    // null for a null root.
    static std::shared_ptr<Expression> share(std::unique_ptr<SyntaxTree> tree, Expression* root);

private:
    struct NodeChunk {
        std::unique_ptr<unsigned char[]> storage;
        std::size_t capacity = 0;
        std::size_t count = 0;
    };
    struct PointerChunk {
        std::unique_ptr<Expression*[]> storage;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };

    void* nodeSlot();
    Expression** pointers(std::size_t count);

    std::vector<NodeChunk> nodes_;
    std::vector<Expression*> recycled_;
    std::vector<PointerChunk> pointers_;
};

}  // namespace velora
