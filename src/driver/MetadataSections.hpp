#pragma once

#include "driver/Version.hpp"
#include "support/AwgDeviceType.hpp"
#include "support/NodeMapEntry.hpp"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The contents of the image's metadata sections, each as the bytes the
// section holds. Numbers are little-endian; texts carry no terminating NUL.
namespace velora::metadata {

// The access modes in which a program used each device node: 0 soft,
// 1 direct, 2 custom.
using NodeUsage = std::unordered_map<NodeMapEntry, std::set<int>>;

// What the version sections say about the compile.
struct TargetVersion {
    AwgDeviceType kind = AwgDeviceType::NONE;
    uint32_t bitstreamVersion = 0;
    // 1 DIO, 2 the Tandem link, anything else none.
    int32_t externalTriggerSource = 0;
    // Device options the program needs, in ascending order.
    std::set<std::string> requiredOptions;
};

// ".filename": the last path element of the name.
std::string fileName(const std::string& elfFileName);

// ".linenr": every int of the line table as int32.
std::string lineTable(const std::vector<int>& lineNumbers);
// The same bytes where they lie: the table's own memory, on the
// little-endian hosts this builds for. Valid while the table is unchanged.
std::string_view lineTableBytes(const std::vector<int>& lineNumbers);

// MELKA and MELKD name their nodes in ".nodes", all other kinds in ".nodes_json".
bool usesNodesJson(AwgDeviceType kind);
const char* nodesSectionName(AwgDeviceType kind);

// ".nodes": per used node its direct register address and its size in words.
// Nodes of another address form are written with address 0.
std::string nodes(const std::vector<NodeMapEntry>& usedNodes);

// ".nodes_json": {"nodes":[entry JSON + "modes":[...]]}. A used node missing
// from the usage map, or a mode outside 0 to 2, throws std::out_of_range.
std::string nodesJson(const std::vector<NodeMapEntry>& usedNodes, const NodeUsage& usage);

// ".channels": the table-entry mask and flag as two int32.
std::string channels(const std::vector<int>& channelWords);

// ".required_sample_rate": the rate as a float32.
std::string sampleRate(double rate);

// ".arguments": {"destination": name, "waves": [paths] or ""} and a line end.
std::string arguments(const std::string& elfFileName, const std::vector<std::string>& waveFileNames);

// ".version_json" and ".version_bin".
std::string versionJson(const Version& compiler, const TargetVersion& target);
std::string versionBin(const Version& compiler, const TargetVersion& target);

// The zlib stream (deflate level 9) of the text; throws VLAWGCompilerException
// with msg::kCannotCompressSections naming the image when zlib fails.
std::string compressSection(std::string_view text, const std::string& elfFileName);

}  // namespace velora::metadata
