#pragma once

#include "support/AwgDeviceType.hpp"

#include <cstdint>

namespace velora {

// The fixed limits and settings of one AWG kind's sequencer and wave memory.
// Sizes are in bytes, lengths in samples.
struct DeviceConstants {
    AwgDeviceType type;
    // The kind plays waves in FIFO play mode; a compile must agree with it.
    bool fifoPlayMode;
    // Firmware version the generated code targets (image version sections).
    uint32_t bitstreamVersion;
    // Wave (cache) memory: size of the planner's cache model and page table.
    uint32_t waveMemorySize;
    int32_t cacheGranularity;
    uint32_t pageSize;
    // Most pages of one wave loaded at a time, outside and inside FIFO play.
    uint32_t maxLoadPages;
    uint32_t maxFifoLoadPages;
    uint32_t spareCount;  // not read by the compiler
    uint32_t waveAlignment;
    uint64_t registerCount;
    uint64_t userRegisterCount;
    uint32_t spareTiming;  // not read by the compiler
    // Cycles of the wait sequence itself: shorter waits become nops.
    uint32_t waitOverhead;
    int32_t minWaveLength;
    uint32_t waveGranularity;
    uint32_t minDigTriggerWaveLength;
    int32_t minIndexedWaveLength;
    uint32_t bitsPerSample;
    uint32_t counterCount;
    uint64_t maxProgramLength;
    uint64_t maxWaveforms;
    // Written to user register 105 by getUserReg on VESKA.
    uint32_t userRegReadCode;
    double sampleRate;
    // Bit position of the Tandem data sources.
    int32_t tandemDataShift;
    // When above 0, written to user register 105 after an oscillator phase reset.
    int32_t oscPhaseResetCode;
    bool mappedWavePlacement;
    uint32_t oscillatorCount;
    // The prefetch planner treats full-rate hold and dummy plays differently.
    bool prefetchPlayFlag;
};

// The constants of a kind. Any value that is not one of the six kinds throws
// VLAWGCompilerException "Instantiated compiler for unsupported device type".
DeviceConstants getDeviceConstants(AwgDeviceType kind);

}  // namespace velora
