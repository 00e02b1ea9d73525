#pragma once

#include "support/AwgDeviceType.hpp"
#include "support/SampleFormat.hpp"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velora {

// All settings of one compile. The compile entry fills it once before
// anything runs; everything after holds a const reference for the call.
// The initialisers are the values of the settings that the compile entry
// never changes.
struct AWGCompilerConfig {
    // Bits of debugFlags: what is dumped to standard output.
    static constexpr uint32_t kDumpRecordList = 0x1;
    static constexpr uint32_t kDumpSyntaxTree = 0x2;
    static constexpr uint32_t kDumpPlannedTree = 0x4;
    static constexpr uint32_t kDumpScopeTree = 0x8;
    static constexpr uint32_t kDumpMachineCode = 0x10;

    // Passes of a loop unrolled at compile time before the compile refuses
    // it. Each pass evaluates the body again, so the limit bounds the time
    // and memory one loop can take; every compile through the module uses
    // this value.
    static constexpr int32_t kDefaultMaxUnroll = 0x20000;

    AwgDeviceType deviceType = AwgDeviceType::NONE;
    SampleFormat sampleFormat = SampleFormat::eBRENLO;
    // Hz as given by the caller; NaN when none was given.
    double sampleRate = std::numeric_limits<double>::quiet_NaN();
    // First wave address, also the load address of the code.
    uint32_t waveBase = 0;
    // Channel counts of the indexed and auxiliary play built-ins.
    uint16_t playChannels = 2;
    uint16_t auxPlayChannels = 4;
    // The devices' preload flag: waves are preloaded rather than streamed
    // through the wave cache; with fifoPlayMode it selects page-table placement.
    bool devicePropsFlag = false;
    bool fifoPlayMode = false;
    // Devices (AWG cores) one program drives; on VESKA 1 "4x2", 2 "2x4", 4 "1x8".
    int32_t channelGrouping = 1;
    int32_t awgIndex = 0;
    // The largest image the target accepts, in bytes; 0 sets no bound. No
    // generated wave and no raw wave file may be larger.
    uint64_t maxElfSize = 0;
    // Which of the channelGrouping devices this program is for.
    int32_t deviceIndex = 0;
    // Turn the record list into text and parse it back after evaluation.
    bool reparseAsmList = false;
    std::optional<std::string> asmListFile;
    std::optional<std::string> wavetableFile;
    std::vector<std::string> deviceOptions;
    uint64_t optimizeFlags = 255;
    uint32_t debugFlags = 0;
    int32_t maxUnroll = kDefaultMaxUnroll;
    bool sourceLineComments = false;
    // Deflate the ".c" and ".asm" sections.
    bool compressSections = false;
    // Size limit of the on-disk cache of converted wave files; 0 switches it off.
    int32_t waveCacheSize = 0;
    boost::filesystem::path waveCacheDir;
};

}  // namespace velora
