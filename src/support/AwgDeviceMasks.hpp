#pragma once

#include "support/AwgDeviceType.hpp"

namespace velora {

// Masks of AWG kinds by name: one per kind and one per family of kinds that
// share a feature. A built-in, a predefined name or a device check states
// which kinds it serves with these rather than with bits.
namespace awgmask {

inline constexpr AwgDeviceMask kNone = 0;

inline constexpr AwgDeviceMask kMelka = static_cast<AwgDeviceMask>(AwgDeviceType::MELKA);
inline constexpr AwgDeviceMask kVeska = static_cast<AwgDeviceMask>(AwgDeviceType::VESKA);
inline constexpr AwgDeviceMask kMelkd = static_cast<AwgDeviceMask>(AwgDeviceType::MELKD);
inline constexpr AwgDeviceMask kLundea = static_cast<AwgDeviceMask>(AwgDeviceType::LUNDEA);
inline constexpr AwgDeviceMask kLundeb = static_cast<AwgDeviceMask>(AwgDeviceType::LUNDEB);
inline constexpr AwgDeviceMask kLundecSg = static_cast<AwgDeviceMask>(AwgDeviceType::LUNDEC_SG);

inline constexpr AwgDeviceMask kAll = kMelka | kVeska | kMelkd | kLundea | kLundeb | kLundecSg;

// The Brenlo generation.
inline constexpr AwgDeviceMask kMelk = kMelka | kMelkd;
// The Folvar generation, with its QA and SG sequencers.
inline constexpr AwgDeviceMask kLunde = kLundea | kLundeb | kLundecSg;
// The signal-generator sequencers of the Folvar generation.
inline constexpr AwgDeviceMask kLundeSg = kLundeb | kLundecSg;
// The kinds with the Tandem data path.
inline constexpr AwgDeviceMask kTandem = kVeska | kLundeSg;
inline constexpr AwgDeviceMask kAllButMelka = kAll & ~kMelka;
inline constexpr AwgDeviceMask kAllButLundea = kAll & ~kLundea;

}  // namespace awgmask

}  // namespace velora
