#pragma once

#include "support/DeviceTypeCode.hpp"

#include <cstdint>
#include <string>

namespace velora {

// The AWG core design a compile targets. Each kind is one bit so that a
// built-in can test the kind against a mask of the kinds it supports.
enum class AwgDeviceType : int32_t {
    NONE = 0,
    MELKA = 1,
    VESKA = 2,
    MELKD = 4,
    LUNDEA = 8,
    LUNDEB = 16,
    LUNDEC_SG = 32,
};

// A mask of kinds, e.g. AwgDeviceType::VESKA | AwgDeviceType::LUNDEB.
using AwgDeviceMask = int32_t;

constexpr AwgDeviceMask operator|(AwgDeviceType a, AwgDeviceType b)
{
    return static_cast<AwgDeviceMask>(a) | static_cast<AwgDeviceMask>(b);
}

constexpr AwgDeviceMask operator|(AwgDeviceMask mask, AwgDeviceType kind)
{
    return mask | static_cast<AwgDeviceMask>(kind);
}

constexpr bool isKindInMask(AwgDeviceType kind, AwgDeviceMask mask)
{
    return (static_cast<AwgDeviceMask>(kind) & mask) != 0;
}

// The user's choice of sequencer; only LUNDEC looks at it.
enum class SequencerChoice : int32_t {
    AUTO = 0,
    QA = 1,
    SG = 2,
};

// The kind of a device type and sequencer choice; NONE for every combination
// the compiler does not support. Never fails.
AwgDeviceType toAwgDeviceType(DeviceTypeCode code, SequencerChoice sequencer);

// "Unsupported device or sequencer type (<type>, sequencer: <auto|QA|SG|unknown>)."
std::string unsupportedDeviceMessage(DeviceTypeCode code, SequencerChoice sequencer);

// The display name used in messages ("MELKA", ..., "LUNDEC (SG)"); empty for
// any value that is not a single known kind.
std::string awgDeviceTypeToString(AwgDeviceType kind);

}  // namespace velora
