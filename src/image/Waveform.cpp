/*
 * Builds waves, turns the wave kind into its short text and back, and sizes a wave in wave memory.
 * Every constructor keeps a pointer to the device constants rather than a copy, and getByteSize
 * reads through it, so those constants must outlive the wave. The renaming copy delegates to the
 * full constructor: it shares the File record and copies the samples through cancellableCopy. The
 * text table and the value table are kept by hand and must list the same three kinds.
 */
#include "image/Waveform.hpp"

#include "support/DeviceConstants.hpp"
#include "support/NameIndex.hpp"
#include "support/NeverDestroyed.hpp"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace velora {

// Restores the values that the struct's initialisers give, but keeps the name; clearing sha1 means
// no digest from the earlier read survives.
void Waveform::File::resetParseState()
{
    sha1.clear();
    format = 0;
    channelsInColumns = 1;
    integerSamples = 1;
}

// Only the device's minimum length is filled in. Every other field keeps its initialiser, with
// waveIndex -1 and no file or generator, so isDefined is false.
Waveform::Waveform(std::string waveName, Type waveType, const DeviceConstants& constants)
    : name(std::move(waveName)),
      type(waveType),
      minLengthSamples(constants.minWaveLength),
      deviceConstants(&constants)
{
}

Waveform::Waveform(std::string waveName, Type waveType, std::string args, std::shared_ptr<File> file, bool loadIt,
                   uint32_t address, std::string generator, int32_t config, int32_t index, int32_t minLength,
                   uint32_t allocation, const DeviceConstants* constants, Signal samples)
    : name(std::move(waveName)),
      type(waveType),
      functionArgs(std::move(args)),
      fileName(std::move(file)),
      load(loadIt),
      globalAddress(address),
      genFunc(std::move(generator)),
      playConfig(config),
      waveIndex(index),
      minLengthSamples(minLength),
      allocationSize(allocation),
      deviceConstants(constants),
      signal(std::move(samples))
{
}

// A set-apart copy of a shared wave of millions of samples must not keep a
// Ctrl-C waiting while the samples are copied.
Waveform::Waveform(const std::shared_ptr<Waveform>& other, std::string newName)
    : Waveform(std::move(newName), other->type, other->functionArgs, other->fileName, other->load,
               other->globalAddress, other->genFunc, other->playConfig, other->waveIndex, other->minLengthSamples,
               other->allocationSize, other->deviceConstants, other->signal.cancellableCopy())
{
}

// Sizes from the signal's own channels and length, with the device minimum rather than
// minLengthSamples; deviceConstants must not be null here.
uint32_t Waveform::getByteSize() const
{
    return waveformByteSize(signal.channels, static_cast<uint32_t>(signal.length),
                            static_cast<uint32_t>(deviceConstants->minWaveLength), *deviceConstants);
}

namespace {

const std::unordered_map<int32_t, std::string>& typeTexts()
{
    static const NeverDestroyed<std::unordered_map<int32_t, std::string>> texts{
        {Waveform::eCSV, "csv"}, {Waveform::eRAW, "raw"}, {Waveform::eGEN, "gen"}};
    return *texts;
}

const NameIndex<Waveform::Type>& typeValues()
{
    static const NeverDestroyed<NameIndex<Waveform::Type>> values{
        NameIndex<Waveform::Type>{{"csv", Waveform::eCSV}, {"raw", Waveform::eRAW}, {"gen", Waveform::eGEN}}};
    return *values;
}

// The text that readers of the wave-table JSON expect for a failed lookup.
constexpr const char* kInvalidKey = "invalid unordered_map<K, T> key";

}  // namespace

std::string waveformTypeToString(Waveform::Type type)
{
    const auto it = typeTexts().find(type);
    if (it == typeTexts().end()) {
        throw std::out_of_range(kInvalidKey);
    }
    return it->second;
}

Waveform::Type waveformTypeFromString(const std::string& text)
{
    const Waveform::Type* type = typeValues().find(text);
    if (type == nullptr) {
        throw std::out_of_range(kInvalidKey);
    }
    return *type;
}

// Example with granularity 16 and 16 bits per sample: length 100 rounds up to 112, and with
// minLength 32 the larger value, 112, is kept. Two channels give 2*16*112 = 3584 bits, and adding
// 7 before dividing rounds up to whole bytes, which gives 448.
uint32_t waveformByteSize(uint32_t channels, uint32_t length, uint32_t minLength, const DeviceConstants& constants)
{
    if (length == 0) {
        return 0;
    }
    // Lengths are 32-bit quantities of the instrument; rounding wraps as it does there.
    const uint32_t granularity = constants.waveGranularity;
    const uint32_t rounded = granularity == 0 ? length : (length + granularity - 1) / granularity * granularity;
    const uint64_t samples = std::max(minLength, rounded);
    const uint64_t bits = uint64_t{channels} * constants.bitsPerSample * samples;
    return static_cast<uint32_t>((bits + 7) / 8);
}

}  // namespace velora
