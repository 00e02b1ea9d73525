/*
 * Holds one constant row of facts per single AWG kind and answers lookups against it.
 * findDeviceKindFacts scans the six rows in order and returns the address of the matching row, or
 * null. deviceKindFacts turns that null into the fallback row kNoKind, so its callers get a
 * reference in every case. The rows and the node groups they point to are constexpr objects in
 * this file, so the returned pointers and references stay valid for the whole run.
 */
#include "support/DeviceKindFacts.hpp"

#include <array>

namespace velora {

namespace {

// Node templates for sequencers under awgs; the MELKA, VESKA and MELKD rows and the fallback row
// use them.
constexpr ElfNodeGroup kAwgs{
    "/$device$/awgs/$index$/elf/data",
    "/$device$/awgs/$index$/elf/progress",
    "/$device$/awgs/$index$/enable",
};
// Used only by the LUNDEA row, whose sequencer is a QA channel's generator.
constexpr ElfNodeGroup kQaChannels{
    "/$device$/qachannels/$index$/generator/elf/data",
    "/$device$/qachannels/$index$/generator/elf/progress",
    "/$device$/qachannels/$index$/generator/enable",
};
// Shared by the LUNDEB and LUNDEC (SG) rows.
constexpr ElfNodeGroup kSgChannels{
    "/$device$/sgchannels/$index$/awg/elf/data",
    "/$device$/sgchannels/$index$/awg/elf/progress",
    "/$device$/sgchannels/$index$/awg/enable",
};

constexpr const char* kFpgaRevision = "/$device$/system/fpgarevision";
constexpr const char* kSlaveRevision = "/$device$/system/slaverevision";

// LUNDEA, LUNDEB and LUNDEC (SG) place waves from address 0 and allow images up to 0x80000000
// bytes; only VESKA has a separate limit with ME.
constexpr std::array<DeviceKindFacts, 6> kRows{{
    // kind, display name, target, tag, nodes as JSON, clears handshake, Dastro instructions,
    // sample format, paged wave memory, wave base, image limit, with ME, ELF nodes, revision node
    {AwgDeviceType::MELKA, "MELKA", "brenlo", "bren", false, true, false,
     SampleFormat::eBRENLO, false, 0xD0000000, 0x10000000, std::nullopt, &kAwgs, kFpgaRevision},
    {AwgDeviceType::VESKA, "VESKA", "dastro", "dast", true, false, true,
     SampleFormat::eDASTRO16, true, 0x80000000, 0x10000000, 0x80000000, &kAwgs, kSlaveRevision},
    {AwgDeviceType::MELKD, "MELKD", "brenlo", "bren", false, true, false,
     SampleFormat::eBRENLO, false, 0xD0000000, 0x10000000, std::nullopt, &kAwgs, kFpgaRevision},
    {AwgDeviceType::LUNDEA, "LUNDEA", "folvar", "folv", true, false, true,
     SampleFormat::eBRENLO_LUNDEA, false, 0, 0x80000000, std::nullopt, &kQaChannels, kFpgaRevision},
    {AwgDeviceType::LUNDEB, "LUNDEB", "folvar", "folv", true, false, true,
     SampleFormat::eDASTRO16, true, 0, 0x80000000, std::nullopt, &kSgChannels, kFpgaRevision},
    {AwgDeviceType::LUNDEC_SG, "LUNDEC (SG)", "folvar", "folv", true, false, true,
     SampleFormat::eDASTRO16, true, 0, 0x80000000, std::nullopt, &kSgChannels, kFpgaRevision},
}};

// Fallback row. It is kept outside kRows, so findDeviceKindFacts still answers null for these
// kinds and everyDeviceKind never lists it.
constexpr DeviceKindFacts kNoKind{AwgDeviceType::NONE, "", "brenlo", "bren", true, false, false,
                                  SampleFormat::eBRENLO, false, 0, 0, std::nullopt, &kAwgs, kFpgaRevision};

}  // namespace

const DeviceKindFacts* findDeviceKindFacts(AwgDeviceType kind)
{
    for (const DeviceKindFacts& row : kRows) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

std::span<const DeviceKindFacts> everyDeviceKind()
{
    return kRows;
}

const DeviceKindFacts& deviceKindFacts(AwgDeviceType kind)
{
    const DeviceKindFacts* row = findDeviceKindFacts(kind);
    return row != nullptr ? *row : kNoKind;
}

}  // namespace velora
