#include "frontend/SyntaxTree.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace velora {

namespace {
// The first chunks; the next ones grow as nextChunkBytes says.
constexpr std::size_t kFirstNodes = 64;
constexpr std::size_t kFirstPointers = 256;
}  // namespace

SyntaxTree::~SyntaxTree()
{
    for (NodeChunk& chunk : nodes_) {
        auto* first = reinterpret_cast<Expression*>(chunk.first());
        const bool last = &chunk == &nodes_.back();
        const std::size_t count =
            last ? static_cast<std::size_t>(nextNode_ - chunk.first()) / sizeof(Expression) : chunk.capacity;
        std::destroy(first, first + count);
    }
}

void SyntaxTree::addNodeChunk()
{
    const std::size_t bytes = nodes_.empty() ? kFirstNodes * sizeof(Expression)
                                             : nextChunkBytes(nodes_.back().storage.bytes());
    NodeChunk chunk{LargePageBlock(bytes), bytes / sizeof(Expression)};
    nodes_.push_back(std::move(chunk));
    nextNode_ = nodes_.back().first();
    nodesEnd_ = nextNode_ + nodes_.back().capacity * sizeof(Expression);
}

Expression* SyntaxTree::remake()
{
    Expression* node = recycled_.back();
    recycled_.pop_back();
    *node = Expression();
    return node;
}

void SyntaxTree::addPointerChunk(std::size_t count)
{
    std::size_t bytes = pointers_.empty() ? kFirstPointers * sizeof(Expression*)
                                          : nextChunkBytes(pointers_.back().storage.bytes());
    bytes = std::max(bytes, count * sizeof(Expression*));
    PointerChunk chunk{LargePageBlock(bytes), bytes / sizeof(Expression*)};
    checkAddress(chunk.first());
    pointers_.push_back(std::move(chunk));
}

namespace {

// Every field but the name, the number and the children, which live in a tree.
void copyPlainFields(const Expression& from, Expression& to)
{
    to.kind = from.kind;
    to.mark = from.mark;
    to.op = from.op;
    to.command = from.command;
    to.direction = from.direction;
    to.line = from.line;
    to.varType = from.varType;
}

}  // namespace

Expression* SyntaxTree::copy(const Expression& node)
{
    Expression* made = new (nodeSlot()) Expression();
    copyPlainFields(node, *made);
    if (node.symbol() != nullptr) {
        made->setSymbol(node.symbol());
    } else if (node.children.holdsNumber()) {
        setNumber(*made, node.number());
    }
    const std::size_t count = node.children.size();
    if (count > 2) {
        setChildren(*made, node.children.items(), count);
    } else if (count > 0) {
        setChildren(*made, {node.children[0], count == 2 ? node.children[1] : nullptr});
    }
    return made;
}

Expression* SyntaxTree::import(const Expression& node)
{
    Expression* made = new (nodeSlot()) Expression();
    copyPlainFields(node, *made);
    if (node.symbol() != nullptr) {
        made->setSymbol(intern(node.text()));
    } else if (node.children.holdsNumber()) {
        setNumber(*made, node.number());
    }
    return made;
}

void SyntaxTree::append(Expression& parent, Expression* child)
{
    ExpressionList& list = parent.children;
    list.dropValue();
    if (list.owned()) {
        // Filled outside the tree: it stays on the heap.
        list.push_back(child);
        return;
    }
    const std::size_t size = list.size();
    if (size == 0 || list.isPair()) {
        Expression* entries[3] = {size > 0 ? list[0] : child, size > 1 ? list[1] : child, child};
        if (size < 2 && list.setPair(entries[0], entries[1], size + 1)) {
            return;
        }
        // A third entry, or one too far away for a pair.
        putInSlots(parent, entries, size + 1, size + 1);
        return;
    }
    Expression** items = list.items();
    if (size == ExpressionList::capacityFor(size)) {
        // Full: the list moves to twice the room, leaving its old slots behind.
        putInSlots(parent, items, size, size + 1);
        releaseOutgrown(items, size);
        items = list.items();
    }
    items[size] = child;
    list.set(items, size + 1, false, list.tag() == ExpressionList::kCountedSlots);
}

void SyntaxTree::putInSlots(Expression& parent, Expression* const* items, std::size_t count, std::size_t room)
{
    const std::size_t capacity = ExpressionList::capacityFor(room);
    Expression** slots = pointers(capacity);
    std::copy(items, items + count, slots);
    parent.children.set(slots, count, false, capacity >= kOwnBlockSlots);
}

Expression** SyntaxTree::largeBlock(std::size_t count)
{
    // The list moves in as soon as it is made: touched at once, as a table is.
    LargePageBlock block(count * sizeof(Expression*));
    checkAddress(block.get());
    largeBlocks_.push_back(std::move(block));
    return static_cast<Expression**>(largeBlocks_.back().get());
}

void SyntaxTree::releaseOutgrown(Expression** slots, std::size_t count)
{
    if (count >= kOwnBlockSlots) {
        const auto found = std::find_if(largeBlocks_.begin(), largeBlocks_.end(),
                                        [slots](const LargePageBlock& block) { return block.get() == slots - 1; });
        if (found != largeBlocks_.end()) {
            largeBlocks_.erase(found);
        }
        return;
    }
    // The slots go to the next list or node of their size.
    const unsigned sizeClass = static_cast<unsigned>(std::countr_zero(count));
    slots[0] = reinterpret_cast<Expression*>(outgrown_[sizeClass]);
    outgrown_[sizeClass] = slots;
}

void SyntaxTree::checkAddress(const void* storage)
{
    // A child list carries its count in its pointer's top bits; an address
    // that needs them (no user-space address on today's systems does) fails
    // the compile as memory the tree cannot use.
    if (!ExpressionList::addressFitsInline(storage)) {
        throw std::bad_alloc();
    }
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
