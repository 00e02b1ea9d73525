#pragma once

#include "support/AwgDeviceType.hpp"
#include "support/DeviceType.hpp"
#include "support/SampleFormat.hpp"

#include <cstdint>
#include <string>

namespace velora {

// What the compile entry needs to set up a compile for one AWG kind. The
// node paths are templates with "$device$" and "$index$" that the record's
// users fill in; nothing in the compiler reads them.
struct AwgDeviceProps {
    AwgDeviceType kind = AwgDeviceType::NONE;
    std::string elfDataNode;
    std::string elfProgressNode;
    std::string enableNode;
    // Largest ELF image the target accepts, in bytes.
    uint64_t maxElfSize = 0;
    // First wave address, copied into the compile settings.
    uint32_t waveBase = 0;
    SampleFormat sampleFormat = SampleFormat::eBRENLO;
    // Wave memory is managed in pages (the compile settings' devicePropsFlag).
    bool pagedWaveMemory = false;
    std::string revisionNode;
};

// The properties of the device's AWG kind for the sequencer choice. A
// combination without a kind throws velora::Exception with code 0x801F and
// the text of unsupportedDeviceMessage.
AwgDeviceProps makeAwgDeviceProps(const DeviceType& device, SequencerChoice sequencer);

}  // namespace velora
