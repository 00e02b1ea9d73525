#include "wavetable/WavetableFront.hpp"

#include "frontend/EffectJournal.hpp"
#include "image/CsvException.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Logging.hpp"
#include "wavetable/WavetableException.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace velora {

namespace {

// What a pass whose effects are not kept may change of a wave it did not
// make, kept for its undo: the fields below. Its samples are kept on their
// own (keepSamplesForUndo), a rename keeps the name, and the rest never
// changes once the wave is in the table: its source, and its signal's shape,
// which only a file wave's read on first use gives, a cache filled rather
// than an effect made, so that a pass's end never takes it back into an empty
// wave, and where its identity uses are kept, a list that stays once made
// (WavetableFrontIdentities.cpp). The identities set apart are kept by what a
// pass adds to them, as that list grows with the program. A field that a pass
// comes to change joins these.
struct KeptFields {
    explicit KeptFields(const WaveformFront& wave)
        : useCount(wave.useCount),
          identities(wave.identities),
          playConfig(wave.playConfig),
          waveIndex(wave.waveIndex),
          minLengthSamples(wave.minLengthSamples),
          load(wave.load),
          reuseBlocked(wave.reuseBlocked)
    {
    }
    void restore(WaveformFront& wave) const noexcept
    {
        wave.useCount = useCount;
        wave.identities = identities;
        wave.playConfig = playConfig;
        wave.waveIndex = waveIndex;
        wave.minLengthSamples = minLengthSamples;
        wave.load = load;
        wave.reuseBlocked = reuseBlocked;
    }

    int32_t useCount;
    uint32_t identities;
    int32_t playConfig;
    int32_t waveIndex;
    int32_t minLengthSamples;
    bool load;
    bool reuseBlocked;
};

}  // namespace

void logUntrackedWarning(const std::string& text, int32_t /*line*/)
{
    VELORA_LOG(logging::Severity::warning) << "Warning not tracked: " << text;
}

WavetableFront::WavetableFront(const DeviceConstants& constants, int32_t baseAddress, uint64_t cacheSizeLimit,
                               const boost::filesystem::path& cacheDir)
    : deviceConstants(&constants),
      waveBaseAddress(baseAddress),
      parser(cacheSizeLimit, cacheDir),
      warningCallback(logUntrackedWarning),
      // The registry's limit is the low 32 bits of the device's wave count.
      indexRegistry(static_cast<int32_t>(constants.maxWaveforms))
{
}

std::shared_ptr<WaveformFront> WavetableFront::getWaveform(const std::optional<std::string>& name) const
{
    auto wave = manager.getWaveform(name);
    restoreSamples(wave);
    keepFieldsForUndo(wave);
    return wave;
}

void WavetableFront::recordFieldsUndo(const std::shared_ptr<WaveformFront>& wave)
{
    effectJournal::record([wave, kept = KeptFields(*wave)]() noexcept { kept.restore(*wave); });
}

void WavetableFront::keepSamplesForUndo(const std::shared_ptr<WaveformFront>& wave)
{
    if (!wave->samplesKeptFor.keepOnce()) {
        return;
    }
    effectJournal::record([wave, data = wave->signal.data, marker = wave->signal.marker]() mutable noexcept {
        wave->signal.data = std::move(data);
        wave->signal.marker = std::move(marker);
    });
}

int32_t WavetableFront::takeNameCounter(int32_t counter)
{
    if (effectJournal::recording()) {
        effectJournal::record([this, kept = manager.waveIndex]() noexcept { manager.waveIndex = kept; });
    }
    manager.waveIndex = counter + 1;
    return counter;
}

std::string WavetableFront::generatedName(const std::string& funcName, const std::vector<Value>& arguments)
{
    int32_t counter = manager.waveIndex;
    const bool recording = effectJournal::recording();
    if (recording || !passNames_.empty()) {
        counter = passNames_.choose(funcName, arguments, manager.lineNr, counter, recording);
    }
    return makeGeneratedWaveformName(funcName, manager.lineNr, takeNameCounter(counter));
}

void WavetableFront::madeInPass(WaveformFront& wave)
{
    // Nothing to keep of a wave that the pass's end removes.
    wave.fieldsKeptFor.madeInPass();
    wave.samplesKeptFor.madeInPass();
}

bool WavetableFront::hasWaveform(const std::string& name) const
{
    return manager.nameToIndex.count(name) != 0;
}

void WavetableFront::checkWaveform(const std::string& name) const
{
    checkWaveformDefined(manager.getWaveform(name), name);
}

void WavetableFront::checkWaveformDefined(const std::shared_ptr<Waveform>& wave, const std::string& name)
{
    if (!wave) {
        throw WavetableException(ErrorMessages::format(msg::kNoWaveformNamed, name));
    }
    if (!wave->isDefined()) {
        throw WavetableException(ErrorMessages::format(msg::kUninitializedWaveform));
    }
}

int32_t WavetableFront::getWaveformLength(const std::string& name) const
{
    checkWaveform(name);
    return static_cast<int32_t>(manager.getWaveform(name)->signal.length);
}

void WavetableFront::loadWaveformFile(const std::shared_ptr<WaveformFront>& wave)
{
    if (wave->type != Waveform::eCSV) {
        return;
    }
    wave->signal.resizeToLength();
    if (!wave->signal.data.empty()) {
        return;
    }
    try {
        parser.parse(wave, static_cast<int>(deviceConstants->type));
    } catch (const CsvException& e) {
        throw WavetableException(e.what());
    }
}

std::shared_ptr<WaveformFront> WavetableFront::findGeneratedWaveform(const std::string& funcName,
                                                                     const std::vector<Value>& arguments)
{
    auto wave = manager.findGeneratedWaveform(funcName, arguments);
    restoreSamples(wave);
    keepFieldsForUndo(wave);
    return wave;
}

std::shared_ptr<WaveformFront> WavetableFront::addGeneratedWaveform(Signal signal, const std::string& funcName,
                                                                    const std::vector<Value>& arguments)
{
    const std::string name = generatedName(funcName, arguments);
    auto wave = manager.addGeneratedWaveform(name, std::move(signal), funcName, arguments, *deviceConstants);
    madeInPass(*wave);
    // A new wave: whoever called the generator holds what it still reads.
    trackSamples(wave, true);
    return wave;
}

std::shared_ptr<WaveformFront> WavetableFront::newGeneratedWaveform(const std::string& base)
{
    const int32_t counter = takeNameCounter();
    auto wave = std::make_shared<WaveformFront>(makeGeneratedWaveformName(base, manager.lineNr, counter),
                                                Waveform::eGEN, *deviceConstants);
    madeInPass(*wave);
    manager.add(wave);
    return wave;
}

std::shared_ptr<WaveformFront> WavetableFront::cloneWaveform(const std::shared_ptr<WaveformFront>& wave)
{
    restoreSamples(wave);
    auto clone = manager.cloneWaveform(wave, takeNameCounter());
    madeInPass(*clone);
    return clone;
}

void WavetableFront::markChangedInPlace(const std::shared_ptr<WaveformFront>& wave)
{
    blockReuseForChange(wave);
    keepSamplesForUndo(wave);
}

void WavetableFront::markChangedInPlace(const std::shared_ptr<WaveformFront>& wave, std::size_t sample)
{
    blockReuseForChange(wave);
    Signal& signal = wave->signal;
    if (!effectJournal::recording() || wave->samplesKeptFor.keptInPass() ||
        sample >= signal.data.size()) {
        return;
    }
    effectJournal::record([wave, sample, value = signal.data[sample], marker = signal.markerAt(sample)]() noexcept {
        Signal& restored = wave->signal;
        if (sample < restored.data.size()) {
            restored.data[sample] = value;
            // A marker byte that was set lies in a list that no store
            // shortens; one that was not needs no list.
            if (sample < restored.marker.size()) {
                restored.marker[sample] = marker;
            }
        }
    });
}

void WavetableFront::blockReuseForChange(const std::shared_ptr<WaveformFront>& wave)
{
    restoreSamples(wave);
    keepFieldsForUndo(wave);
    restoreWavesMadeFrom(wave->name);
    manager.blockReuse(wave);
}

void WavetableFront::renameWaveform(const std::shared_ptr<WaveformFront>& wave, const std::string& newName)
{
    // The calls that name either name find other waves afterwards.
    restoreWavesMadeFrom(wave->name);
    restoreWavesMadeFrom(newName);
    keepFieldsForUndo(wave);
    manager.renameWaveform(wave, newName);
    // Under a name of its own, a copy no longer stands for its wave: the
    // unshared program's calls would name the renamed wave too.
    if (!wave->copiedFrom.expired()) {
        if (effectJournal::recording()) {
            effectJournal::record([wave, from = wave->copiedFrom]() mutable noexcept {
                wave->copiedFrom = std::move(from);
            });
        }
        wave->copiedFrom.reset();
    }
}

std::shared_ptr<WaveformFront> WavetableFront::newFileWaveform(const std::string& name, const std::string& fileName,
                                                               Waveform::Type type)
{
    return addFileWaveform(name, fileName, type, std::nullopt);
}

std::shared_ptr<WaveformFront> WavetableFront::newFileWaveformWithSignal(const std::string& name, Signal signal,
                                                                         const std::string& fileName,
                                                                         Waveform::Type type)
{
    return addFileWaveform(name, fileName, type, std::move(signal));
}

std::shared_ptr<WaveformFront> WavetableFront::addFileWaveform(const std::string& name, const std::string& fileName,
                                                               Waveform::Type type, std::optional<Signal> signal)
{
    auto wave = std::make_shared<WaveformFront>(name, type, *deviceConstants);
    wave->fileName = std::make_shared<Waveform::File>(fileName);
    if (signal) {
        wave->signal = std::move(*signal);
        wave->globalAddress = static_cast<uint32_t>(waveBaseAddress);
    }
    if (const auto existing = manager.getWaveform(name)) {
        existing->duplicateName = true;
        wave->duplicateName = true;
    }
    // Adding never replaces a name: lookups keep finding the first file.
    manager.add(wave);
    return wave;
}

void WavetableFront::assignWaveIndex(const std::shared_ptr<WaveformFront>& wave, int32_t index)
{
    if (wave->waveIndex == index) {
        return;
    }
    if (wave->waveIndex != -1) {
        throw WavetableException(ErrorMessages::format(msg::kWaveIndexAlreadyAssigned, wave->name));
    }
    keepFieldsForUndo(wave);
    wave->waveIndex = indexRegistry.reserve(index);
    if (effectJournal::recording()) {
        effectJournal::record([this, index]() noexcept { indexRegistry.used.erase(index); });
    }
}

bool WavetableFront::addCacheUsage(uint64_t key, uint64_t bytes)
{
    const auto entered = cacheUsage.try_emplace(key, 0);
    const auto claim = entered.first;
    const uint64_t earlier = claim->second;
    const uint64_t total = cacheUsageTotal;
    cacheUsageTotal = cacheUsageTotal - earlier + bytes;
    claim->second = bytes;
    if (effectJournal::recording()) {
        const std::optional<uint64_t> kept = entered.second ? std::nullopt : std::optional<uint64_t>(earlier);
        effectJournal::record([this, claim, total, kept]() noexcept {
            if (kept) {
                claim->second = *kept;
            } else {
                cacheUsage.erase(claim);
            }
            cacheUsageTotal = total;
        });
    }
    return cacheUsageTotal < deviceConstants->waveMemorySize;
}

}  // namespace velora
