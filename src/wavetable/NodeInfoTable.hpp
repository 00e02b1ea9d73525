#pragma once

#include "asm/Node.hpp"
#include "wavetable/NodeInfo.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velora {

// The planner's records of the graph's nodes, one for every node a planning
// step asked about. A node carries the number of its record
// (`Node::plannerSlot`), so that a look-up is an index rather than the hash
// of a shared pointer; the planner asks this for every node of the program,
// most of which hold no wave. Records sit in chunks that never move, so a reference
// to one stays valid while others are added, and each record keeps its node
// alive, as a node that left the graph must still be reachable through the
// weak links of the nodes that named it. The chunks double in size: a small
// program takes one small chunk, a long one few allocations.
class NodeInfoTable {
public:
    using NodePtr = std::shared_ptr<Node>;

    NodeInfoTable() = default;
    // A long program's table takes tens of milliseconds to free: it is
    // freed a piece at a time, asking to stop between pieces, and what a
    // stop leaves of it is kept to be freed after the stop.
    ~NodeInfoTable();
    NodeInfoTable(NodeInfoTable&& other) noexcept;
    NodeInfoTable(const NodeInfoTable&) = delete;
    NodeInfoTable& operator=(const NodeInfoTable&) = delete;

    // The node's record, created with its defaults on first access. An
    // empty node has a record of its own too.
    NodeInfo& operator[](const NodePtr& node)
    {
        // The planner asks about every node several times: the common case
        // stays inline.
        const uint32_t slot = node ? node->plannerSlot : Node::kNoPlannerSlot;
        if (slot < size_ && record(slot).node == node) {
            return record(slot).info;
        }
        return addOrFind(node);
    }
    // The node's record, or null when it has none.
    const NodeInfo* find(const Node* node) const;
    NodeInfo* find(const Node* node);

    std::size_t size() const { return size_; }
    std::size_t count(const NodePtr& node) const { return find(node.get()) ? 1 : 0; }

private:
    struct Record {
        NodePtr node;
        NodeInfo info;
    };
    static constexpr std::size_t kFirstChunk = 16;

    Record& record(std::size_t slot) const
    {
        // Chunk c holds kFirstChunk << c records and starts at slot
        // kFirstChunk * (2^c - 1).
        const std::size_t scaled = slot / kFirstChunk + 1;
        const auto chunk = static_cast<std::size_t>(std::bit_width(scaled) - 1);
        const std::size_t start = kFirstChunk * ((std::size_t{1} << chunk) - 1);
        return chunks_[chunk][slot - start];
    }
    NodeInfo& addOrFind(const NodePtr& node);
    // Destroys up to kFreedPiece records from the end; false when none was
    // left.
    bool destroyPiece() noexcept;
    // The slot of the node's record, or size_ when it has none.
    std::size_t slotOf(const Node* node) const;

    // Raw storage: a record is built when its slot is handed out, so that
    // the unused end of the last chunk is never touched.
    std::vector<Record*> chunks_;
    std::size_t size_ = 0;
    std::size_t nullSlot_ = SIZE_MAX;
};

}  // namespace velora
