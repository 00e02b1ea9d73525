#pragma once

#include <cstdint>
#include <string>

namespace velora {

// Instrument families as bit flags, so a caller can ask for several at once.
enum class DeviceFamily : int32_t {
    NONE = 0,
    TORVA = 1,
    MELK = 2,
    PARO = 4,
    VESKA = 8,
    LUNDE = 16,
    OBRAN = 32,
    HWMOCK = 64,
    LUNDE_ACCESSORY = 128,  // LUNDEE, LUNDEF2, LUNDEF4
    RIKKO = 256,
    TEMBO = 512,
    UNKNOWN = 1024,
};

// The family of a device type name: NONE for "" and "none", TORVA for
// "DEFAULT", LUNDE_ACCESSORY for the accessories, otherwise the family whose
// prefix begins the name, or UNKNOWN.
DeviceFamily deviceFamilyOf(const std::string& name);

}  // namespace velora
