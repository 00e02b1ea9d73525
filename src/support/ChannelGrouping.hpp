#pragma once

#include <string>

namespace velora {

struct AWGCompilerConfig;

// The name of the settings' channel grouping on VESKA: 1 "4x2", 2 "2x4",
// 4 "1x8"; empty for any other grouping or kind.
std::string channelGroupingToString(const AWGCompilerConfig& config);

}  // namespace velora
