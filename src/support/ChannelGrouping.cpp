/*
 * Maps the settings' channelGrouping to its layout text, e.g. 2 on VESKA gives "2x4"; other kinds
 * return empty first.
 */
#include "support/ChannelGrouping.hpp"

#include "support/AWGCompilerConfig.hpp"

namespace velora {

std::string channelGroupingToString(const AWGCompilerConfig& config)
{
    if (config.deviceType != AwgDeviceType::VESKA) {
        return "";
    }
    switch (config.channelGrouping) {
    case 1: return "4x2";
    case 2: return "2x4";
    case 4: return "1x8";
    default: return "";
    }
}

}  // namespace velora
