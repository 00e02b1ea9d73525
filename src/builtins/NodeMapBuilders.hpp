#pragma once

#include "support/AwgDeviceType.hpp"
#include "support/NodeMapEntry.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velora {

NodeMapEntry makeDirectAddrEntry(std::uint32_t address, std::int32_t kind, std::optional<std::int32_t> value = {});
NodeMapEntry makeVirtAddrEntry(std::string name, std::vector<std::int32_t> index, std::int32_t kind,
                               std::optional<std::int32_t> value = {});

// The node map of each AWG kind; every call builds a fresh, equal map.
std::unique_ptr<NodeMap> createNodeMapMELKA();
std::unique_ptr<NodeMap> createNodeMapMELKD();
std::unique_ptr<NodeMap> createNodeMapVESKA();
// LUNDEA, and LUNDEC with the QA sequencer.
std::unique_ptr<NodeMap> createNodeMapLUNDEA();
// LUNDEB, and LUNDEC with the SG sequencer.
std::unique_ptr<NodeMap> createNodeMapLUNDEB();

// The map of a compile's AWG kind.
std::unique_ptr<NodeMap> createNodeMap(AwgDeviceType kind);

}  // namespace velora
