/*
 * Builds the compile properties for one AWG kind. It resolves the device type and sequencer choice
 * to a kind, looks up that kind's facts row and copies its node paths and limits into a fresh
 * record. A combination with no row throws instead of returning.
 */
#include "support/AwgDeviceProps.hpp"

#include "support/DeviceKindFacts.hpp"
#include "support/Exception.hpp"

namespace velora {

namespace {

// Same value as apiErrorInvalidArgument in ApiErrorCategory.hpp.
constexpr int kInvalidArgument = 0x801F;

}  // namespace

AwgDeviceProps makeAwgDeviceProps(const DeviceType& device, SequencerChoice sequencer)
{
    const DeviceKindFacts* row = findDeviceKindFacts(toAwgDeviceType(device.type(), sequencer));
    if (row != nullptr) {
        AwgDeviceProps props;
        props.kind = row->kind;
        props.elfDataNode = row->elfNodes->elfData;
        props.elfProgressNode = row->elfNodes->elfProgress;
        props.enableNode = row->elfNodes->enable;
        // The ME option picks the larger limit only where the row defines one; otherwise the row's
        // plain maxElfSize applies, with or without the option.
        props.maxElfSize = row->maxElfSizeWithMe && device.hasOption(DeviceOption::ME) ? *row->maxElfSizeWithMe
                                                                                          : row->maxElfSize;
        props.waveBase = row->waveBase;
        props.sampleFormat = row->sampleFormat;
        props.pagedWaveMemory = row->pagedWaveMemory;
        props.revisionNode = row->revisionNode;
        return props;
    }
    VELORA_THROW(Exception(kInvalidArgument, unsupportedDeviceMessage(device.type(), sequencer)));
}

}  // namespace velora
