#include "support/DeviceFamily.hpp"

#include "support/NeverDestroyed.hpp"

#include <map>

namespace velora {

namespace {

// No prefix is a prefix of another, so the greatest key not above a name is
// the only candidate that can begin it.
const std::map<std::string, DeviceFamily>& familiesByPrefix()
{
    static const NeverDestroyed<std::map<std::string, DeviceFamily>> map{
        {"TORVA", DeviceFamily::TORVA}, {"MELK", DeviceFamily::MELK},
        {"PARO", DeviceFamily::PARO},   {"VESKA", DeviceFamily::VESKA},
        {"LUNDE", DeviceFamily::LUNDE}, {"OBRAN", DeviceFamily::OBRAN},
        {"HWMOCK", DeviceFamily::HWMOCK}, {"RIKKO", DeviceFamily::RIKKO},
        {"TEMBO", DeviceFamily::TEMBO},
    };
    return *map;
}

}  // namespace

DeviceFamily deviceFamilyOf(const std::string& name)
{
    if (name.empty() || name == "none") {
        return DeviceFamily::NONE;
    }
    if (name == "DEFAULT") {
        return DeviceFamily::TORVA;
    }
    if (name == "LUNDEE" || name == "LUNDEF2" || name == "LUNDEF4") {
        return DeviceFamily::LUNDE_ACCESSORY;
    }
    const auto& map = familiesByPrefix();
    auto candidate = map.upper_bound(name);
    if (candidate == map.begin()) {
        return DeviceFamily::UNKNOWN;
    }
    --candidate;
    return name.starts_with(candidate->first) ? candidate->second : DeviceFamily::UNKNOWN;
}

}  // namespace velora
