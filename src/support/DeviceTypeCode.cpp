/*
 * Converts between device type names and DeviceTypeCode values using one table, kNames, indexed by
 * code. Parsing looks up the exact name in an index built once from that table; printing indexes
 * the table directly.
 */
#include "support/DeviceTypeCode.hpp"

#include "support/NameIndex.hpp"
#include "support/NeverDestroyed.hpp"

#include <array>
#include <string_view>

namespace velora {

namespace {

// Must match the number of DeviceTypeCode values, NONE through UNKNOWN; both directions depend on
// it.
constexpr int kCodeCount = 31;

// Indexed by code.
constexpr std::array<std::string_view, kCodeCount> kNames{
    "none",    "TORVA",   "TORVAA",  "TORVAB",  "MELK",    "MELKA",   "MELKB",  "MELKD",
    "MELKC",   "PARO",    "PAROA",   "PAROB",   "VESKA",   "VESKA4",  "VESKA8", "LUNDE",
    "LUNDEA2", "LUNDEA4", "LUNDEB4", "LUNDEB8", "LUNDEC",  "LUNDED",  "OBRAN",  "LUNDEE",
    "LUNDEF2", "LUNDEF4", "RIKKO",   "RIKKOA",  "HWMOCK",  "TEMBO",   "unknown",
};

const NameIndex<DeviceTypeCode>& codesByName()
{
    static const NeverDestroyed<NameIndex<DeviceTypeCode>> index{[] {
        NameIndex<DeviceTypeCode> result;
        for (int code = 0; code < kCodeCount; ++code) {
            // The "unknown" entry is indexed too, so that literal parses as UNKNOWN, like any
            // unlisted name.
            result.add(kNames[static_cast<size_t>(code)], static_cast<DeviceTypeCode>(code));
        }
        return result;
    }()};
    return *index;
}

}  // namespace

DeviceTypeCode toDeviceTypeCode(const std::string& name)
{
    if (name.empty()) {
        return DeviceTypeCode::NONE;
    }
    return codesByName().valueOr(name, DeviceTypeCode::UNKNOWN);
}

std::string deviceTypeCodeToString(DeviceTypeCode code)
{
    const auto index = static_cast<int32_t>(code);
    // NONE prints as "", which toDeviceTypeCode maps back to NONE, just as it does "none".
    if (index == 0) {
        return "";
    }
    if (index < 0 || index >= kCodeCount) {
        return "unknown";
    }
    return std::string(kNames[static_cast<size_t>(index)]);
}

}  // namespace velora
