#pragma once

#include "asm/Node.hpp"
#include "asm/PlayConfig.hpp"

#include <boost/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace velora {

// The JSON form of play/load graph nodes, used by the text form of the record
// list. Keys are written in a fixed order and read back by name.

// Entry identity -> the entry's number in the written text.
using AsmIndexTable = std::unordered_map<int32_t, int32_t>;
// Node identity -> node, for resolving links while reading.
using NodeTable = std::unordered_map<int32_t, std::shared_ptr<Node>>;

// "load", "play", ...; "unknown" for any value that is not one node type.
std::string nodeTypeName(int32_t type);
// The reverse; throws std::out_of_range for a name that is not a node type.
int32_t nodeTypeFromName(const std::string& name);

boost::json::object playConfigToJson(const PlayConfig& config);
PlayConfig playConfigFromJson(const boost::json::object& json);

// Writes "asmId" as the number of the node's entry; throws std::out_of_range
// when that entry is not in the table. Links are written as node ids, -1 when
// empty or no longer alive.
boost::json::object nodeToJson(const Node& node, const AsmIndexTable& asmIndex);
// A node with every field but its links; ids are taken as written.
std::shared_ptr<Node> nodeFromJson(const boost::json::object& json);
// Sets next, branches, loop, parent and play from their ids.
void linkNodeFromJson(Node& node, const NodeTable& nodes, const boost::json::object& json);
// -1 gives none; an id not in the table is reported on standard output and
// gives none as well.
std::shared_ptr<Node> resolveNodeId(const boost::json::value& id, const NodeTable& nodes);

}  // namespace velora
