#pragma once

#include "image/Signal.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora {

struct DeviceConstants;

// One wave as every table holds it: name, kind, source, placement and samples.
class Waveform {
public:
    enum Type : int32_t {
        eCSV = 0,  // CSV text file, read when first needed
        eRAW = 1,  // raw 16-bit file, samples given at creation
        eGEN = 2,  // made by a waveform function, the compiler, or a filler
    };

    // The source file of a file wave; shared by every copy of the wave, so
    // that what the reader learns about the file is learnt once.
    struct File {
        explicit File(std::string fileName) : name(std::move(fileName)) {}

        std::string name;
        int32_t format = 0;             // 0 plain columns, 1 time/value pairs, 2 time + value columns
        int32_t channelsInColumns = 1;  // plain columns: 1 a column per channel, 0 a line per channel
        int32_t integerSamples = 1;     // plain columns: 1 cells are device words, 0 real numbers
        std::vector<uint32_t> sha1;     // content digest, the key of the wave-file cache

        // Forgets what reading the file found, so that it is read afresh.
        void resetParseState();
    };

    Waveform(std::string name, Type type, const DeviceConstants& constants);
    Waveform(std::string name, Type type, std::string functionArgs, std::shared_ptr<File> fileName, bool load,
             uint32_t globalAddress, std::string genFunc, int32_t playConfig, int32_t waveIndex,
             int32_t minLengthSamples, uint32_t allocationSize, const DeviceConstants* constants, Signal signal);
    // A copy of every field under another name; the file record stays shared.
    Waveform(const std::shared_ptr<Waveform>& other, std::string newName);

    Waveform(const Waveform&) = default;
    Waveform(Waveform&&) noexcept = default;
    Waveform& operator=(const Waveform&) = default;
    Waveform& operator=(Waveform&&) noexcept = default;
    virtual ~Waveform() = default;

    uint16_t getChannels() const { return signal.channels; }

    // Bytes the samples take in wave memory; the minimum length is that of
    // the device, not the wave's own minLengthSamples.
    uint32_t getByteSize() const;

    // A wave is defined once it has a source: a file or a generating function.
    bool isDefined() const { return fileName != nullptr || !genFunc.empty(); }

    std::string name;
    Type type;
    std::string functionArgs;
    std::shared_ptr<File> fileName;
    bool load = false;
    uint32_t globalAddress = 0;
    std::string genFunc;
    int32_t playConfig = 0;
    int32_t waveIndex = -1;
    int32_t minLengthSamples;
    uint32_t allocationSize = 0;
    const DeviceConstants* deviceConstants;
    Signal signal;
};

// "csv", "raw", "gen"; an unknown value or text throws std::out_of_range.
std::string waveformTypeToString(Waveform::Type type);
Waveform::Type waveformTypeFromString(const std::string& text);

// Bytes a wave of this shape takes in wave memory: 0 for length 0, otherwise
// the length rounded up to the length granularity, at least minLength.
uint32_t waveformByteSize(uint32_t channels, uint32_t length, uint32_t minLength, const DeviceConstants& constants);

}  // namespace velora
