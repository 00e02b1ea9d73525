#pragma once

#include "support/AwgDeviceType.hpp"
#include "support/SampleFormat.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace velora {

// The node paths of one sequencer's ELF upload, as templates with "$device$"
// and "$index$".
struct ElfNodeGroup {
    const char* elfData;
    const char* elfProgress;
    const char* enable;
};

// What the compiler knows about one AWG kind beyond its DeviceConstants: the
// names it writes into an image, the instruction generation, how it packs
// samples and where a host uploads the image. Adding a kind means a row here,
// its DeviceConstants and its node map.
struct DeviceKindFacts {
    AwgDeviceType kind;
    // Used in messages: "MELKA", ..., "LUNDEC (SG)".
    const char* displayName;
    // The image's target and generation tag ("brenlo"/"bren", ...).
    const char* targetName;
    const char* generationTag;
    // The image lists the used nodes as JSON (".nodes_json") rather than as
    // a table (".nodes").
    bool nodesAsJson;
    // The program ends by clearing the handshake registers.
    bool clearsHandshakeRegisters;
    // The sequencer runs the Dastro instruction generation, not Brenlo's.
    bool dastroInstructions;
    SampleFormat sampleFormat;
    // Wave memory is managed in pages.
    bool pagedWaveMemory;
    // First wave address.
    uint32_t waveBase;
    // Largest ELF image the target accepts, in bytes, and the larger limit
    // with the memory-extension option ME where the kind has one.
    uint64_t maxElfSize;
    std::optional<uint64_t> maxElfSizeWithMe;
    const ElfNodeGroup* elfNodes;
    const char* revisionNode;
};

// The facts of a kind. Any other value, NONE included, gets the facts of no
// kind: an empty display name, the Brenlo names and the Brenlo instruction
// generation, nodes as JSON and no handshake clearing.
const DeviceKindFacts& deviceKindFacts(AwgDeviceType kind);

// The facts of a single kind, or null for NONE, a mask of several kinds or a
// value that is no kind.
const DeviceKindFacts* findDeviceKindFacts(AwgDeviceType kind);

// One row per single kind, for what is built once per kind.
std::span<const DeviceKindFacts> everyDeviceKind();

}  // namespace velora
