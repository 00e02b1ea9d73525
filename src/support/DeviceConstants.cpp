/*
 * Holds one constant table of hardware limits and timings per AWG kind and returns the table for a
 * requested kind. Four tables are written out in full. MELKD and LUNDEC (SG) are derived from them
 * at compile time by replacing fields. All six sit in one array that getDeviceConstants scans.
 */
#include "support/DeviceConstants.hpp"

#include "support/Exception.hpp"

#include <array>

namespace velora {

namespace {

// Unlike the other written tables, it has no counters, oscillators or register read code, a
// 32-byte cache granularity, a program length of 1024 and a sample rate of 1.8e9.
constexpr DeviceConstants kMelka{
    .type = AwgDeviceType::MELKA,
    .fifoPlayMode = false,
    .bitstreamVersion = 38322,
    .waveMemorySize = 0x20000,
    .cacheGranularity = 32,
    .pageSize = 4096,
    .maxLoadPages = 4,
    .maxFifoLoadPages = 2,
    .spareCount = 16,
    .waveAlignment = 64,
    .registerCount = 16,
    .userRegisterCount = 1024,
    .spareTiming = 4444,
    .waitOverhead = 6,
    .minWaveLength = 16,
    .waveGranularity = 8,
    .minDigTriggerWaveLength = 0,
    .minIndexedWaveLength = 16,
    .bitsPerSample = 16,
    .counterCount = 0,
    .maxProgramLength = 1024,
    .maxWaveforms = 16000,
    .userRegReadCode = 0,
    .sampleRate = 1.8e9,
    .tandemDataShift = 0,
    .oscPhaseResetCode = 0,
    .mappedWavePlacement = false,
    .oscillatorCount = 0,
    .prefetchPlayFlag = false,
};

// Differs from LUNDEA only in fifoPlayMode, bitstreamVersion, sampleRate, oscPhaseResetCode,
// oscillatorCount (0 versus 6) and prefetchPlayFlag.
constexpr DeviceConstants kVeska{
    .type = AwgDeviceType::VESKA,
    .fifoPlayMode = true,
    .bitstreamVersion = 69848,
    .waveMemorySize = 0x100000,
    .cacheGranularity = 64,
    .pageSize = 4096,
    .maxLoadPages = 4,
    .maxFifoLoadPages = 2,
    .spareCount = 16,
    .waveAlignment = 64,
    .registerCount = 16,
    .userRegisterCount = 1024,
    .spareTiming = 3333,
    .waitOverhead = 6,
    .minWaveLength = 32,
    .waveGranularity = 16,
    .minDigTriggerWaveLength = 128,
    .minIndexedWaveLength = 32,
    .bitsPerSample = 16,
    .counterCount = 2,
    .maxProgramLength = 16384,
    .maxWaveforms = 16000,
    .userRegReadCode = 1165,
    .sampleRate = 2.4e9,
    .tandemDataShift = 10,
    .oscPhaseResetCode = 5,
    .mappedWavePlacement = true,
    .oscillatorCount = 0,
    .prefetchPlayFlag = true,
};

// The base that LUNDEB is compared with below; it also lends its bitstreamVersion to LUNDEC (SG).
constexpr DeviceConstants kLundea{
    .type = AwgDeviceType::LUNDEA,
    .fifoPlayMode = false,
    .bitstreamVersion = 69878,
    .waveMemorySize = 0x100000,
    .cacheGranularity = 64,
    .pageSize = 4096,
    .maxLoadPages = 4,
    .maxFifoLoadPages = 2,
    .spareCount = 16,
    .waveAlignment = 64,
    .registerCount = 16,
    .userRegisterCount = 1024,
    .spareTiming = 3333,
    .waitOverhead = 6,
    .minWaveLength = 32,
    .waveGranularity = 16,
    .minDigTriggerWaveLength = 128,
    .minIndexedWaveLength = 32,
    .bitsPerSample = 16,
    .counterCount = 2,
    .maxProgramLength = 16384,
    .maxWaveforms = 16000,
    .userRegReadCode = 1165,
    .sampleRate = 2.0e9,
    .tandemDataShift = 10,
    .oscPhaseResetCode = 0,
    .mappedWavePlacement = true,
    .oscillatorCount = 6,
    .prefetchPlayFlag = false,
};

// Against LUNDEA it has a smaller wave memory (0x60000) but 104 load pages instead of 4, doubled
// maxProgramLength, minIndexedWaveLength 16, tandemDataShift 12, 8 oscillators and
// prefetchPlayFlag set.
constexpr DeviceConstants kLundeb{
    .type = AwgDeviceType::LUNDEB,
    .fifoPlayMode = false,
    .bitstreamVersion = 69800,
    .waveMemorySize = 0x60000,
    .cacheGranularity = 64,
    .pageSize = 4096,
    .maxLoadPages = 104,
    .maxFifoLoadPages = 2,
    .spareCount = 16,
    .waveAlignment = 64,
    .registerCount = 16,
    .userRegisterCount = 1024,
    .spareTiming = 3333,
    .waitOverhead = 6,
    .minWaveLength = 32,
    .waveGranularity = 16,
    .minDigTriggerWaveLength = 128,
    .minIndexedWaveLength = 16,
    .bitsPerSample = 16,
    .counterCount = 2,
    .maxProgramLength = 32768,
    .maxWaveforms = 16000,
    .userRegReadCode = 1165,
    .sampleRate = 2.0e9,
    .tandemDataShift = 12,
    .oscPhaseResetCode = 3,
    .mappedWavePlacement = true,
    .oscillatorCount = 8,
    .prefetchPlayFlag = true,
};

// MELKD is MELKA under its own kind.
constexpr DeviceConstants withType(DeviceConstants constants, AwgDeviceType type)
{
    // The table is taken by value, so kMelka itself keeps its MELKA kind for its own slot.
    constants.type = type;
    return constants;
}

// LUNDEC (SG) is LUNDEB with its own kind and LUNDEA's bitstream version.
constexpr DeviceConstants lundecSg()
{
    DeviceConstants constants = withType(kLundeb, AwgDeviceType::LUNDEC_SG);
    // Only the kind and bitstreamVersion change, so LUNDEC (SG) keeps LUNDEB's memory, program
    // length and oscillator count.
    constants.bitstreamVersion = kLundea.bitstreamVersion;
    return constants;
}

// The order follows the bit values of AwgDeviceType, and each kind appears exactly once, so the
// first match is the only one.
constexpr std::array<DeviceConstants, 6> kAllKinds{
    kMelka, kVeska, withType(kMelka, AwgDeviceType::MELKD), kLundea, kLundeb, lundecSg(),
};

}  // namespace

DeviceConstants getDeviceConstants(AwgDeviceType kind)
{
    // A combined mask value such as MELKA|VESKA (3), or NONE, matches no entry and falls through
    // to the throw.
    for (const DeviceConstants& constants : kAllKinds) {
        if (constants.type == kind) {
            return constants;
        }
    }
    // Unlike makeAwgDeviceProps, this reports an unknown kind with a VLAWGCompilerException and
    // not with a coded Exception.
    VELORA_THROW(VLAWGCompilerException("Instantiated compiler for unsupported device type"));
}

}  // namespace velora
