#pragma once

#include "support/AwgDeviceType.hpp"
#include "support/NodeMapEntry.hpp"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace velora {

// How a program writes a node; the image lists the modes by name.
enum class NodeAccessMode : int { eSOFT = 0, eDIRECT = 1, eCUSTOM = 2 };

// The instrument nodes of one compile: the node map of its AWG kind, made on
// the first look-up, and what the program has used of the instrument, for
// the image to declare. What a pass whose effects are not kept records here
// is taken back when it ends (frontend/EffectJournal.hpp).
class InstrumentNodes {
public:
    InstrumentNodes(AwgDeviceType kind, std::vector<std::string> deviceOptions);
    // With a map of its own instead of the AWG kind's.
    InstrumentNodes(AwgDeviceType kind, std::vector<std::string> deviceOptions, std::unique_ptr<NodeMap> map);

    // A copy of the path's entry. Throws CustomFunctionsValueException with
    // msg::kNodeDoesNotExist (argument 0) for a path the map lacks.
    NodeMapEntry getNodeMapEntry(const std::string& path);
    // Records the mode; a node seen before keeps its first position.
    void addUsedNode(const NodeMapEntry& entry, NodeAccessMode mode);
    // The node's position in usedNodes; the node must have been recorded.
    int usedNodePosition(const NodeMapEntry& entry) const;
    // Whether the option is installed; a found option is recorded as required.
    bool hasOption(const std::string& name);

    bool hasNodeMap() const { return map_ != nullptr; }

    std::vector<NodeMapEntry> usedNodes;
    std::unordered_map<NodeMapEntry, int> usedNodeIndex;
    // The NodeAccessMode values each node was written with.
    std::unordered_map<NodeMapEntry, std::set<int>> nodeUsage;
    std::set<std::string> usedOptions;

private:
    AwgDeviceType kind_;
    std::vector<std::string> deviceOptions_;
    std::unique_ptr<NodeMap> map_;
};

}  // namespace velora
