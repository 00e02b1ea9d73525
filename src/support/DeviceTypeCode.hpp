#pragma once

#include <cstdint>
#include <string>

namespace velora {

// The instrument type as named by the caller ("VESKA8", "LUNDEC", ...).
enum class DeviceTypeCode : int32_t {
    NONE = 0,
    TORVA = 1,
    TORVAA = 2,
    TORVAB = 3,
    MELK = 4,
    MELKA = 5,
    MELKB = 6,
    MELKD = 7,
    MELKC = 8,
    PARO = 9,
    PAROA = 10,
    PAROB = 11,
    VESKA = 12,
    VESKA4 = 13,
    VESKA8 = 14,
    LUNDE = 15,
    LUNDEA2 = 16,
    LUNDEA4 = 17,
    LUNDEB4 = 18,
    LUNDEB8 = 19,
    LUNDEC = 20,
    LUNDED = 21,
    OBRAN = 22,
    LUNDEE = 23,
    LUNDEF2 = 24,
    LUNDEF4 = 25,
    RIKKO = 26,
    RIKKOA = 27,
    HWMOCK = 28,
    TEMBO = 29,
    UNKNOWN = 30,
};

// Exact, case-sensitive: "" and "none" give NONE, any unlisted name UNKNOWN.
DeviceTypeCode toDeviceTypeCode(const std::string& name);

// The name toDeviceTypeCode accepts; "" for NONE, "unknown" for UNKNOWN and
// any value out of range.
std::string deviceTypeCodeToString(DeviceTypeCode code);

}  // namespace velora
