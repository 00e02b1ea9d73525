/*
 * Maps a device type code and sequencer choice to the AWG kind a compile targets, and builds the
 * texts that name kinds and unsupported combinations. Several type codes fold into one kind, and
 * only LUNDEC depends on the sequencer.
 */
#include "support/AwgDeviceType.hpp"

#include "support/DeviceKindFacts.hpp"

namespace velora {

AwgDeviceType toAwgDeviceType(DeviceTypeCode code, SequencerChoice sequencer)
{
    switch (code) {
    // All four MELK codes share the MELKA core; MELKD alone keeps a kind of its own.
    case DeviceTypeCode::MELK:
    case DeviceTypeCode::MELKA:
    case DeviceTypeCode::MELKB:
    case DeviceTypeCode::MELKC: return AwgDeviceType::MELKA;
    case DeviceTypeCode::VESKA4:
    case DeviceTypeCode::VESKA8: return AwgDeviceType::VESKA;
    case DeviceTypeCode::MELKD: return AwgDeviceType::MELKD;
    case DeviceTypeCode::LUNDEA2:
    case DeviceTypeCode::LUNDEA4: return AwgDeviceType::LUNDEA;
    case DeviceTypeCode::LUNDEB4:
    case DeviceTypeCode::LUNDEB8: return AwgDeviceType::LUNDEB;
    case DeviceTypeCode::LUNDEC:
        // LUNDEC carries both cores; "auto" cannot choose between them.
        if (sequencer == SequencerChoice::QA) {
            return AwgDeviceType::LUNDEA;
        }
        if (sequencer == SequencerChoice::SG) {
            return AwgDeviceType::LUNDEC_SG;
        }
        // LUNDEC with AUTO yields NONE, so a caller must ask for QA or SG explicitly.
        return AwgDeviceType::NONE;
    // Any other type code maps to NONE instead of failing, which leaves the decision to throw with
    // the caller.
    default: return AwgDeviceType::NONE;
    }
}

std::string unsupportedDeviceMessage(DeviceTypeCode code, SequencerChoice sequencer)
{
    std::string sequencerText;
    switch (sequencer) {
    case SequencerChoice::AUTO: sequencerText = "auto"; break;
    case SequencerChoice::QA: sequencerText = "QA"; break;
    case SequencerChoice::SG: sequencerText = "SG"; break;
    // Covers a value cast outside the three enumerators, e.g. SequencerChoice(3) is printed as
    // "unknown".
    default: sequencerText = "unknown"; break;
    }
    return "Unsupported device or sequencer type (" + deviceTypeCodeToString(code) +
           ", sequencer: " + sequencerText + ").";
}

std::string awgDeviceTypeToString(AwgDeviceType kind)
{
    // Reads the name from the shared kind facts table, so it stays in step with the other per-kind
    // facts.
    return deviceKindFacts(kind).displayName;
}

}  // namespace velora
