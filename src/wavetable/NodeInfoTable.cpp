/*
 * Stores one record per node in doubling chunks of raw storage, building each in place when its
 * slot is handed out and finding it through the slot number written into the node; a null node's
 * slot lives in nullSlot_. Destruction removes records from the end a piece at a time, so it can
 * stop between pieces.
 */
#include "wavetable/NodeInfoTable.hpp"

#include "asm/Node.hpp"
#include "support/ReleaseAfterStop.hpp"

#include <algorithm>
#include <utility>


namespace velora {

NodeInfoTable::~NodeInfoTable()
{
    // Only a table larger than one piece goes through releaseInPieces; the loop below destroys
    // whatever it left.
    if (size_ > kFreedPiece) {
        releaseInPieces(*this, [this] { return destroyPiece(); });
    }
    while (destroyPiece()) {
    }
    for (std::size_t chunk = 0; chunk < chunks_.size(); ++chunk) {
        // Chunk c was allocated with kFirstChunk << c records, so the same count is handed back.
        std::allocator<Record>().deallocate(chunks_[chunk], kFirstChunk << chunk);
    }
}

NodeInfoTable::NodeInfoTable(NodeInfoTable&& other) noexcept
    : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)),
      nullSlot_(std::exchange(other.nullSlot_, SIZE_MAX))
{
    // With no chunks left, other's destructor frees nothing now owned here, and its size_ of 0
    // destroys no record.
    other.chunks_.clear();
}

bool NodeInfoTable::destroyPiece() noexcept
{
    if (size_ == 0) {
        return false;
    }
    // The min keeps end from wrapping below zero: when size_ is smaller than kFreedPiece, end is 0
    // and every record goes.
    const std::size_t end = size_ - std::min(size_, kFreedPiece);
    for (; size_ > end; --size_) {
        std::destroy_at(&record(size_ - 1));
    }
    return true;
}

std::size_t NodeInfoTable::slotOf(const Node* node) const
{
    if (!node) {
        // nullSlot_ stays SIZE_MAX until a null node gets a record, which fails the comparison.
        return nullSlot_ < size_ ? nullSlot_ : size_;
    }
    const std::size_t slot = node->plannerSlot;
    // The record must name this very node, as the slot may have been written by another table.
    if (slot < size_ && record(slot).node.get() == node) {
        return slot;
    }
    if (node->plannerSlot == Node::kNoPlannerSlot) {
        return size_;
    }
    // Another planner over the same nodes numbered it last (tests make
    // several): look for the record the slow way.
    for (std::size_t k = 0; k < size_; ++k) {
        if (record(k).node.get() == node) {
            return k;
        }
    }
    return size_;
}

NodeInfo& NodeInfoTable::addOrFind(const NodePtr& node)
{
    const std::size_t found = slotOf(node.get());
    if (found < size_) {
        return record(found).info;
    }
    // Chunks hold 16, 32, 64 and so on records, so two chunks hold 16 × (4 − 1) = 48; when size_
    // reaches 48 a chunk of 64 is added.
    if (size_ == kFirstChunk * ((std::size_t{1} << chunks_.size()) - 1)) {
        // Reserving first means push_back cannot throw after allocate, which would leave the new
        // chunk owned by nobody.
        chunks_.reserve(chunks_.size() + 1);
        chunks_.push_back(std::allocator<Record>().allocate(kFirstChunk << chunks_.size()));
    }
    const std::size_t slot = size_;
    Record& fresh = *std::construct_at(&record(slot), Record{node, NodeInfo{}});
    ++size_;
    if (node) {
        node->plannerSlot = static_cast<uint32_t>(slot);
    } else {
        nullSlot_ = slot;
    }
    return fresh.info;
}

const NodeInfo* NodeInfoTable::find(const Node* node) const
{
    const std::size_t slot = slotOf(node);
    return slot < size_ ? &record(slot).info : nullptr;
}

NodeInfo* NodeInfoTable::find(const Node* node)
{
    const std::size_t slot = slotOf(node);
    return slot < size_ ? &record(slot).info : nullptr;
}

}  // namespace velora
