#pragma once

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

// The display name used in messages ("MELKA", ..., "LUNDEC (SG)"); empty for
// any value that is not a single known kind.
std::string awgDeviceTypeToString(AwgDeviceType kind);

}  // namespace velora
