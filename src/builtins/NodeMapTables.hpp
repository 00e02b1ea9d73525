#pragma once

// The node maps are written down as tables that read like the instrument's
// register documentation: a block of nodes under one path prefix, repeated
// for each instance at a fixed address step, with one row per leaf. The code
// here expands such rows into map entries, so that a review compares a table
// row by row instead of hundreds of literal addresses.

#include "support/NodeMapEntry.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velora {

// An inclusive range of instance numbers, each adding `step` to an address.
struct NodeRepeat {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t step = 0;
};

// The fixed number that node writes use in place of an entry's address, as a
// function of the first number in the entry's path.
struct NodeValueRule {
    enum class Form { eNONE, eFIXED, eLINEAR, ePARITY };
    Form form = Form::eNONE;
    std::int32_t a = 0;
    std::int32_t b = 0;

    // Fixed: a. Linear: a + b * n. Parity: a for even n, b for odd n.
    std::optional<std::int32_t> at(std::uint32_t n) const;
};

constexpr NodeValueRule fixedValue(std::int32_t value)
{
    return {NodeValueRule::Form::eFIXED, value, 0};
}
constexpr NodeValueRule linearValue(std::int32_t base, std::int32_t step)
{
    return {NodeValueRule::Form::eLINEAR, base, step};
}
constexpr NodeValueRule parityValue(std::int32_t even, std::int32_t odd)
{
    return {NodeValueRule::Form::ePARITY, even, odd};
}

// Which of the two direct-address maps hold a block.
enum class DirectMaps { eMELKA_ONLY, eMELKA_AND_MELKD };

// One leaf of a direct-address block; "{m}" in the leaf repeats it over `m`.
// The value rule reads the block's instance number.
struct DirectLeaf {
    const char* leaf;
    std::uint32_t offset;
    NodeValueKind kind;
    NodeRepeat m = {};
    NodeValueRule value = {};
};

// Nodes under prefix "…{n}…" (or a prefix without "{n}", n = 0 only) at
// base + n * step.
struct DirectBlock {
    const char* prefix;
    NodeRepeat n;
    std::uint32_t base;
    DirectMaps maps;
    std::span<const DirectLeaf> leaves;
};

// A node family outside the blocks, with its own range per map.
struct DirectFamily {
    const char* path;
    std::optional<NodeRepeat> melka;
    std::optional<NodeRepeat> melkd;
    std::uint32_t base;
    NodeValueKind kind;
    NodeValueRule value;
};

// One row of a virtual-address map: every "{x}" in the path runs over the
// matching range, in order of appearance. The entry's index vector is the
// numbers of its path; the value rule reads the first of them.
struct VirtualRow {
    const char* path;
    std::span<const NodeRepeat> loops;
    const char* name;
    NodeValueKind kind;
    NodeValueRule value = {};
};

// The tables, in the order of the instrument documentation.
std::span<const DirectBlock> directNodeBlocks();
std::span<const DirectFamily> directNodeFamilies();
std::span<const VirtualRow> veskaNodeRows();
std::span<const VirtualRow> lundeaNodeRows();
std::span<const VirtualRow> lundebNodeRows();

// Expansion into a map; a path stored twice keeps the later entry.
void addDirectBlock(NodeMap& map, const DirectBlock& block);
void addDirectFamily(NodeMap& map, const DirectFamily& family, const NodeRepeat& range);
void addVirtualRow(NodeMap& map, const VirtualRow& row);

}  // namespace velora
