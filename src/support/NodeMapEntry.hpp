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

// One node of an AWG kind's node map: its address form, the value kind the
// node-map builders assign (0 to 4) and an optional fixed value.
class NodeMapEntry {
public:
    NodeMapEntry(std::unique_ptr<NodeMapData> data, std::int32_t kind, std::optional<std::int32_t> value = {});
    NodeMapEntry(const NodeMapEntry& other);
    NodeMapEntry& operator=(const NodeMapEntry& other);
    NodeMapEntry(NodeMapEntry&&) noexcept = default;
    NodeMapEntry& operator=(NodeMapEntry&&) noexcept = default;
    ~NodeMapEntry() = default;

    bool operator==(const NodeMapEntry& other) const;

    // 2 for kinds 1, 3 and 4 (64-bit nodes), 1 otherwise.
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
