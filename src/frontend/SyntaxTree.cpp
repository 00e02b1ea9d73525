#include "frontend/SyntaxTree.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace velora {

namespace {
// Chunks double up to these sizes, so small trees stay small.
constexpr std::size_t kFirstNodes = 64;
constexpr std::size_t kMostNodes = 8192;
constexpr std::size_t kFirstPointers = 256;
constexpr std::size_t kMostPointers = 65536;
}  // namespace

SyntaxTree::~SyntaxTree()
{
    for (NodeChunk& chunk : nodes_) {
        auto* first = reinterpret_cast<Expression*>(chunk.storage.get());
        std::destroy(first, first + chunk.count);
    }
}

void* SyntaxTree::nodeSlot()
{
    if (nodes_.empty() || nodes_.back().count == nodes_.back().capacity) {
        const std::size_t capacity = nodes_.empty() ? kFirstNodes : std::min(nodes_.back().capacity * 2, kMostNodes);
        NodeChunk chunk;
        // operator new[] of unsigned char is aligned for any object.
        chunk.storage.reset(new unsigned char[capacity * sizeof(Expression)]);
        chunk.capacity = capacity;
        nodes_.push_back(std::move(chunk));
    }
    NodeChunk& chunk = nodes_.back();
    return chunk.storage.get() + chunk.count * sizeof(Expression);
}

Expression* SyntaxTree::make()
{
    if (!recycled_.empty()) {
        Expression* node = recycled_.back();
        recycled_.pop_back();
        *node = Expression();
        return node;
    }
    void* slot = nodeSlot();
    auto* node = new (slot) Expression();
    ++nodes_.back().count;
    return node;
}

Expression* SyntaxTree::copy(const Expression& node)
{
    void* slot = nodeSlot();
    auto* made = new (slot) Expression();
    ++nodes_.back().count;
    made->kind = node.kind;
    made->mark = node.mark;
    made->line = node.line;
    made->number = node.number;
    made->text = node.text;
    made->op = node.op;
    made->command = node.command;
    made->varType = node.varType;
    made->direction = node.direction;
    const std::size_t count = node.children.size();
    if (count > 0) {
        made->children.items_ = pointers(count);
        std::copy(node.children.begin(), node.children.end(), made->children.items_);
        made->children.size_ = static_cast<uint32_t>(count);
        made->children.capacity_ = static_cast<uint32_t>(count);
    }
    return made;
}

Expression** SyntaxTree::pointers(std::size_t count)
{
    if (pointers_.empty() || pointers_.back().capacity - pointers_.back().used < count) {
        std::size_t capacity =
            pointers_.empty() ? kFirstPointers : std::min(pointers_.back().capacity * 2, kMostPointers);
        capacity = std::max(capacity, count);
        PointerChunk chunk;
        chunk.storage.reset(new Expression*[capacity]);
        chunk.capacity = capacity;
        pointers_.push_back(std::move(chunk));
    }
    PointerChunk& chunk = pointers_.back();
    Expression** slots = chunk.storage.get() + chunk.used;
    chunk.used += count;
    return slots;
}

void SyntaxTree::append(Expression& parent, Expression* child)
{
    ExpressionList& list = parent.children;
    if (list.owned_) {
        // Filled outside the tree: it stays on the heap.
        list.push_back(child);
        return;
    }
    if (list.size_ == list.capacity_) {
        // Two slots fit the most common nodes; lists double, leaving the old
        // slots behind in the arena.
        const std::size_t capacity = list.capacity_ == 0 ? 2 : std::size_t{list.capacity_} * 2;
        Expression** grown = pointers(capacity);
        std::copy(list.begin(), list.end(), grown);
        list.items_ = grown;
        list.capacity_ = static_cast<uint32_t>(capacity);
    }
    list.items_[list.size_++] = child;
}

void SyntaxTree::recycle(Expression* node)
{
    if (node != nullptr) {
        recycled_.push_back(node);
    }
}

std::shared_ptr<Expression> SyntaxTree::share(std::unique_ptr<SyntaxTree> tree, Expression* root)
{
    if (root == nullptr) {
        return nullptr;
    }
    std::shared_ptr<SyntaxTree> owner(std::move(tree));
    return std::shared_ptr<Expression>(owner, root);
}

}  // namespace velora
