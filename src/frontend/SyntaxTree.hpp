#pragma once

#include "frontend/Expression.hpp"
#include "frontend/Symbol.hpp"
#include "support/LargePageBlock.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace velora {

// The nodes of one syntax tree, their child lists and their names, in an
// arena: a node costs no allocation of its own, a name is stored once, and
// the whole tree goes at once. Nodes stay where they are made until the tree
// is destroyed; a node's children are a range of pointer slots in the arena.
// The arena's chunks double from small ones; a large program's tree goes on
// in chunks of one slice of a shared 2 MiB page each (see nextChunkBytes).
class SyntaxTree {
public:
    SyntaxTree() = default;
    ~SyntaxTree();
    SyntaxTree(const SyntaxTree&) = delete;
    SyntaxTree& operator=(const SyntaxTree&) = delete;

    // A node with the defaults of Expression.
    Expression* make()
    {
        if (!recycled_.empty()) {
            return remake();
        }
        return new (nodeSlot()) Expression();
    }
    // A node of the kind at the line, without children.
    Expression* make(ExpressionKind kind, int32_t line)
    {
        Expression* node = make();
        node->kind = kind;
        node->line = line;
        return node;
    }
    // A node with every field of `node`, a node of this tree; it points at
    // the same children.
    Expression* copy(const Expression& node);
    // A node with every field of `node`, a node of any tree, but no
    // children; its name is this tree's.
    Expression* import(const Expression& node);

    // Gives the node the number, kept in the tree.
    void setNumber(Expression& node, double value)
    {
        if (node.children.holdInline(value)) {
            return;
        }
        if (numbers_.empty() || numbersUsed_ == kNumberChunk) {
            numbers_.emplace_back(new double[kNumberChunk]);
            numbersUsed_ = 0;
        }
        double* slot = &numbers_.back()[numbersUsed_++];
        *slot = value;
        node.children.holdNumber(slot, false);
    }

    // Gives a node without children or value its `count` children, in the
    // order they are written.
    void setChildren(Expression& parent, Expression* const* items, std::size_t count)
    {
        if (count == 0) {
            return;
        }
        if (count <= 2 && parent.children.setPair(items[0], count == 2 ? items[1] : nullptr, count)) {
            return;
        }
        putInSlots(parent, items, count, count);
    }
    void setChildren(Expression& parent, std::initializer_list<Expression*> items)
    {
        setChildren(parent, items.begin(), items.size());
    }
    // Appends to the node's children, growing them inside the arena.
    void append(Expression& parent, Expression* child);
    // A node that nothing points at any more (a declaration's type keyword
    // once its declarators have the type): the next make() reuses it.
    void recycle(Expression* node);

    // The tree's symbol for the name.
    const Symbol* intern(std::string_view name) { return symbols_.intern(name); }
    // The parse is over: the names need no index by text until the next intern.
    void dropNameIndex() { symbols_.dropIndex(); }

    // The tree as a shared pointer to `root` that keeps the whole tree alive;
    // null for a null root.
    static std::shared_ptr<Expression> share(std::unique_ptr<SyntaxTree> tree, Expression* root);

private:
    struct NodeChunk {
        LargePageBlock storage;
        std::size_t capacity = 0;
        unsigned char* first() const { return static_cast<unsigned char*>(storage.get()); }
    };
    struct PointerChunk {
        LargePageBlock storage;
        std::size_t capacity = 0;
        std::size_t used = 0;
        Expression** first() const { return static_cast<Expression**>(storage.get()); }
    };

    // Room for one more node, counted as used.
    void* nodeSlot()
    {
        if (nextNode_ == nodesEnd_) {
            addNodeChunk();
        }
        void* slot = nextNode_;
        nextNode_ += sizeof(Expression);
        return slot;
    }
    void addNodeChunk();
    Expression* remake();
    // Room for a list of `count` entries, a power of two; a long list gets
    // a slot for its count in front. Returns the first entry's slot.
    Expression** pointers(std::size_t count)
    {
        if (count >= kOwnBlockSlots) {
            return largeBlock(count + 1) + 1;
        }
        const unsigned sizeClass = static_cast<unsigned>(std::countr_zero(count));
        if (Expression** reused = outgrown_[sizeClass]) {
            outgrown_[sizeClass] = reinterpret_cast<Expression**>(reused[0]);
            return reused;
        }
        if (pointers_.empty() || pointers_.back().capacity - pointers_.back().used < count) {
            addPointerChunk(count);
        }
        PointerChunk& chunk = pointers_.back();
        Expression** slots = chunk.first() + chunk.used;
        chunk.used += count;
        return slots;
    }
    void addPointerChunk(std::size_t count);
    // Gives the node slots with room for `room` entries, filled with `count`.
    void putInSlots(Expression& parent, Expression* const* items, std::size_t count, std::size_t room);
    // A long list (the statements of a large program) has slots of its own,
    // released as soon as it outgrows them.
    static constexpr std::size_t kOwnBlockSlots = 4096;
    Expression** largeBlock(std::size_t count);
    void releaseOutgrown(Expression** slots, std::size_t count);
    static void checkAddress(const void* storage);

    static constexpr std::size_t kNumberChunk = 1024;
    std::vector<std::unique_ptr<double[]>> numbers_;
    std::size_t numbersUsed_ = 0;
    std::vector<NodeChunk> nodes_;
    // The free room of the last chunk: every node passes here.
    unsigned char* nextNode_ = nullptr;
    unsigned char* nodesEnd_ = nullptr;
    std::vector<Expression*> recycled_;
    std::vector<PointerChunk> pointers_;
    // Slots that a growing list left behind, by the base-2 logarithm of their
    // count; each block's first slot links to the next block of its size.
    std::array<Expression**, 32> outgrown_{};
    std::vector<LargePageBlock> largeBlocks_;
    SymbolTable symbols_;
};

}  // namespace velora
