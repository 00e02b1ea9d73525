/*
 * Holds the node map of one AWG kind, built from that kind on the first look-up unless a map was
 * given, together with the nodes, access modes and options the program has used. addUsedNode and
 * hasOption log an undo closure in the effect journal when it is recording. Each closure removes
 * exactly what its own call added. The undo of a new node pops the last element of usedNodes,
 * which is that node only once later additions have been taken back.
 */
#include "builtins/InstrumentNodes.hpp"

#include "builtins/CustomFunctionsException.hpp"
#include "builtins/NodeMapBuilders.hpp"
#include "frontend/EffectJournal.hpp"
#include "support/ErrorMessages.hpp"

#include <algorithm>
#include <utility>

namespace velora {

InstrumentNodes::InstrumentNodes(AwgDeviceType kind, std::vector<std::string> deviceOptions)
    : kind_(kind), deviceOptions_(std::move(deviceOptions))
{
}

InstrumentNodes::InstrumentNodes(AwgDeviceType kind, std::vector<std::string> deviceOptions,
                                 std::unique_ptr<NodeMap> map)
    : kind_(kind), deviceOptions_(std::move(deviceOptions)), map_(std::move(map))
{
}

NodeMapEntry InstrumentNodes::getNodeMapEntry(const std::string& path)
{
    if (!map_) {
        map_ = createNodeMap(kind_);
    }
    // A missing path is reported at argument 0; a found entry is moved out of the returned
    // optional.
    auto entry = findNodeMapEntry(*map_, path);
    if (!entry) {
        throw CustomFunctionsValueException(ErrorMessages::format(msg::kNodeDoesNotExist, path), 0);
    }
    return std::move(*entry);
}

void InstrumentNodes::addUsedNode(const NodeMapEntry& entry, NodeAccessMode mode)
{
    // newMode is true the first time a node is used with this mode. newNode is true only on the
    // node's first use, and its position is the count before the push: first node 0, second 1.
    const bool newMode = nodeUsage[entry].insert(static_cast<int>(mode)).second;
    const bool newNode = usedNodeIndex.emplace(entry, static_cast<int>(usedNodes.size())).second;
    if (newNode) {
        usedNodes.push_back(entry);
    }
    // When neither the mode nor the node is new, nothing is recorded, so an undo never removes
    // what an earlier call added.
    if (effectJournal::recording() && (newMode || newNode)) {
        effectJournal::record([this, entry, mode, newNode]() noexcept {
            const auto modes = nodeUsage.find(entry);
            modes->second.erase(static_cast<int>(mode));
            if (modes->second.empty()) {
                nodeUsage.erase(modes);
            }
            if (newNode) {
                usedNodeIndex.erase(entry);
                usedNodes.pop_back();
            }
        });
    }
}

int InstrumentNodes::usedNodePosition(const NodeMapEntry& entry) const
{
    return usedNodeIndex.at(entry);
}

bool InstrumentNodes::hasOption(const std::string& name)
{
    // An option that is not installed returns false and is not recorded. A found one enters
    // usedOptions once, and only that first insertion is journaled.
    if (std::find(deviceOptions_.begin(), deviceOptions_.end(), name) == deviceOptions_.end()) {
        return false;
    }
    if (usedOptions.insert(name).second && effectJournal::recording()) {
        effectJournal::record([this, name]() noexcept { usedOptions.erase(name); });
    }
    return true;
}

}  // namespace velora
