#include "support/AwgDeviceProps.hpp"

#include "support/Exception.hpp"

#include <array>
#include <optional>

namespace velora {

namespace {

constexpr int kInvalidArgument = 0x801F;

struct NodeGroup {
    const char* elfData;
    const char* elfProgress;
    const char* enable;
};

constexpr NodeGroup kAwgs{
    "/$device$/awgs/$index$/elf/data",
    "/$device$/awgs/$index$/elf/progress",
    "/$device$/awgs/$index$/enable",
};
constexpr NodeGroup kQaChannels{
    "/$device$/qachannels/$index$/generator/elf/data",
    "/$device$/qachannels/$index$/generator/elf/progress",
    "/$device$/qachannels/$index$/generator/enable",
};
constexpr NodeGroup kSgChannels{
    "/$device$/sgchannels/$index$/awg/elf/data",
    "/$device$/sgchannels/$index$/awg/elf/progress",
    "/$device$/sgchannels/$index$/awg/enable",
};

constexpr const char* kFpgaRevision = "/$device$/system/fpgarevision";
constexpr const char* kSlaveRevision = "/$device$/system/slaverevision";

struct PropsRow {
    AwgDeviceType kind;
    const NodeGroup* nodes;
    uint64_t maxElfSize;
    // The larger image limit of a device with the memory-extension option ME.
    std::optional<uint64_t> maxElfSizeWithMe;
    uint32_t waveBase;
    SampleFormat sampleFormat;
    bool pagedWaveMemory;
    const char* revisionNode;
};

constexpr std::array<PropsRow, 6> kRows{{
    {AwgDeviceType::MELKA, &kAwgs, 0x10000000, std::nullopt, 0xD0000000, SampleFormat::eBRENLO, false, kFpgaRevision},
    {AwgDeviceType::VESKA, &kAwgs, 0x10000000, 0x80000000, 0x80000000, SampleFormat::eDASTRO16, true, kSlaveRevision},
    {AwgDeviceType::MELKD, &kAwgs, 0x10000000, std::nullopt, 0xD0000000, SampleFormat::eBRENLO, false, kFpgaRevision},
    {AwgDeviceType::LUNDEA, &kQaChannels, 0x80000000, std::nullopt, 0, SampleFormat::eBRENLO_LUNDEA, false, kFpgaRevision},
    {AwgDeviceType::LUNDEB, &kSgChannels, 0x80000000, std::nullopt, 0, SampleFormat::eDASTRO16, true, kFpgaRevision},
    {AwgDeviceType::LUNDEC_SG, &kSgChannels, 0x80000000, std::nullopt, 0, SampleFormat::eDASTRO16, true, kFpgaRevision},
}};

}  // namespace

AwgDeviceProps makeAwgDeviceProps(const DeviceType& device, SequencerChoice sequencer)
{
    const AwgDeviceType kind = toAwgDeviceType(device.type(), sequencer);
    for (const PropsRow& row : kRows) {
        if (row.kind != kind) {
            continue;
        }
        AwgDeviceProps props;
        props.kind = row.kind;
        props.elfDataNode = row.nodes->elfData;
        props.elfProgressNode = row.nodes->elfProgress;
        props.enableNode = row.nodes->enable;
        props.maxElfSize = row.maxElfSizeWithMe && device.hasOption(DeviceOption::ME) ? *row.maxElfSizeWithMe
                                                                                        : row.maxElfSize;
        props.waveBase = row.waveBase;
        props.sampleFormat = row.sampleFormat;
        props.pagedWaveMemory = row.pagedWaveMemory;
        props.revisionNode = row.revisionNode;
        return props;
    }
    VELORA_THROW(Exception(kInvalidArgument, unsupportedDeviceMessage(device.type(), sequencer)));
}

}  // namespace velora
