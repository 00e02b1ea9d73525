#pragma once

#include "support/NodeMapData.hpp"

#include <boost/json/object.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velora {

// What a node takes; the node writer chooses its words by this.
enum NodeValueKind : std::int32_t {
    eNODE_INT32 = 0,
    eNODE_INT64 = 1,
    eNODE_FLOAT32 = 2,
    eNODE_FLOAT64 = 3,
    // A frequency or a phase: a real the writer converts.
    eNODE_FREQUENCY = 4,
    eNODE_PHASE = 5,
};

// One node of an AWG kind's node map: its address form, the value kind the
// node-map builders assign and an optional fixed value.
class NodeMapEntry {
public:
    NodeMapEntry(std::unique_ptr<NodeMapData> data, std::int32_t kind, std::optional<std::int32_t> value = {});
    NodeMapEntry(const NodeMapEntry& other);
    NodeMapEntry& operator=(const NodeMapEntry& other);
    NodeMapEntry(NodeMapEntry&&) noexcept = default;
    NodeMapEntry& operator=(NodeMapEntry&&) noexcept = default;
    ~NodeMapEntry() = default;

    bool operator==(const NodeMapEntry& other) const;

    // 2 for 64-bit nodes (integers, doubles and frequencies), 1 otherwise.
    std::uint32_t sizeInWords() const;
    std::int32_t valueOrZero() const { return value.value_or(0); }
    // The data's keys, then "size"; kind and value are not part of it.
    boost::json::object toJson() const;
    std::size_t hash() const;

    std::unique_ptr<NodeMapData> data;
    std::int32_t kind;
    std::optional<std::int32_t> value;
};

using NodeMap = std::map<std::string, NodeMapEntry>;

// An exact look-up; the result holds its own copy of the entry's data.
std::optional<NodeMapEntry> findNodeMapEntry(const NodeMap& map, const std::string& path);

}  // namespace velora

template <>
struct std::hash<velora::NodeMapEntry> {
    std::size_t operator()(const velora::NodeMapEntry& entry) const { return entry.hash(); }
};
