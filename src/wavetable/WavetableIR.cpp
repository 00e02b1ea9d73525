/*
 * Holds the waves of one compile after evaluation and plans the ones the program uses. Each
 * constructor builds the wave list one of three ways: by copying the front table's waves, by
 * taking over their samples, or by sharing a given list. The registry learns every explicitly
 * given index either way. The planning steps each walk only usedWaveforms, the list
 * setUsedWaveforms sets. They give missing indices and add filler waves, round lengths up, and
 * turn byte sizes into 64-byte allocation sizes, reading CSV files on the way.
 */
#include "wavetable/WavetableIR.hpp"

#include "support/CancelCallback.hpp"
#include "support/CancelScope.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"

#include <algorithm>

namespace velora {

// Start and end address both begin at the first wave address.
WavetableIR::WavetableIR(const DeviceConstants& constants, int32_t firstWaveAddress, uint64_t cacheSizeLimit,
                         const boost::filesystem::path& cacheDir, std::weak_ptr<CancelCallback> cancelHook)
    : deviceConstants(&constants),
      endAddress(static_cast<uint32_t>(firstWaveAddress)),
      startAddress(static_cast<uint32_t>(firstWaveAddress)),
      parser(cacheSizeLimit, cacheDir),
      indexRegistry(static_cast<int32_t>(constants.maxWaveforms)),
      cancel(std::move(cancelHook))
{
}

WavetableIR::WavetableIR(const WavetableFront& front, const DeviceConstants& constants, int32_t firstWaveAddress,
                         uint64_t cacheSizeLimit, const boost::filesystem::path& cacheDir,
                         std::weak_ptr<CancelCallback> cancelHook)
    : WavetableIR(constants, firstWaveAddress, cacheSizeLimit, cacheDir, std::move(cancelHook))
{
    // Also copies the front's wave counter, so filler names made later continue its numbering.
    copyFrontState(front);
    manager.reserve(front.getManager().waveforms.size());
    // Ticks once per wave, so that copying a large table can be stopped.
    CancelCountdown ticks(kCancelStride);
    for (const auto& wave : front.getManager().waveforms) {
        ticks.tick();
        manager.add(std::make_shared<WaveformIR>(wave));
    }
}

WavetableIR::WavetableIR(WavetableFront&& front, const DeviceConstants& constants, int32_t firstWaveAddress,
                         uint64_t cacheSizeLimit, const boost::filesystem::path& cacheDir,
                         std::weak_ptr<CancelCallback> cancelHook)
    : WavetableIR(constants, firstWaveAddress, cacheSizeLimit, cacheDir, std::move(cancelHook))
{
    copyFrontState(front);
    manager.reserve(front.getManager().waveforms.size());
    CancelCountdown ticks(kCancelStride);
    for (const auto& wave : front.getManager().waveforms) {
        ticks.tick();
        // Each record takes the front wave's samples, leaving the front wave without them.
        manager.add(std::make_shared<WaveformIR>(wave, WaveformIR::TakeSamples{}));
    }
}

WavetableIR::WavetableIR(const WavetableManager<WaveformIR>& waves, const DeviceConstants& constants,
                         int32_t firstWaveAddress, uint64_t cacheSizeLimit, const boost::filesystem::path& cacheDir,
                         std::weak_ptr<CancelCallback> cancelHook)
    : WavetableIR(constants, firstWaveAddress, cacheSizeLimit, cacheDir, std::move(cancelHook))
{
    manager = waves;
    // No front table supplies explicit indices here, so they are read from the given waves
    // themselves.
    registerExplicitIndices();
}

void WavetableIR::copyFrontState(const WavetableFront& front)
{
    manager.lineNr = front.getManager().lineNr;
    manager.waveIndex = front.getManager().waveIndex;
    // Every index given explicitly stays taken, whether the program uses the
    // wave on this core or not.
    for (const auto& wave : front.getManager().waveforms) {
        // -1 marks a wave without an explicit index.
        if (wave->waveIndex != -1) {
            indexRegistry.used.insert(wave->waveIndex);
        }
    }
}

void WavetableIR::registerExplicitIndices()
{
    for (const auto& wave : manager.waveforms) {
        if (wave->waveIndex != -1) {
            indexRegistry.used.insert(wave->waveIndex);
        }
    }
}

void WavetableIR::forEachWaveform(const std::function<void(std::shared_ptr<WaveformIR>&)>& fn, int32_t order) const
{
    // Sorting a copy leaves usedWaveforms unchanged. The stable sort keeps equal keys in list
    // order: indices 3, 1, 3 become 1, then the first 3, then the second.
    WaveList ordered = usedWaveforms;
    if (order == kByIndex) {
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a->waveIndex < b->waveIndex; });
    } else if (order == kByAddress) {
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a->globalAddress < b->globalAddress; });
    }
    for (auto& wave : ordered) {
        fn(wave);
    }
}

void WavetableIR::loadWaveformFile(const std::shared_ptr<WaveformIR>& wave)
{
    if (wave->type != Waveform::eCSV) {
        return;
    }
    wave->signal.resizeToLength();
    // The parser reads the file only when no samples are held; a wave that already has samples is
    // left as it is.
    if (wave->signal.data.empty()) {
        parser.parse(wave, static_cast<int>(deviceConstants->type));
    }
}

void WavetableIR::assignWaveIndexImplicit()
{
    for (const auto& wave : usedWaveforms) {
        if (wave->waveIndex == -1) {
            // Takes the lowest index not yet in the registry.
            wave->waveIndex = indexRegistry.reserve(indexRegistry.nextFree());
        }
    }
    // Indices nobody uses below the highest one are held by filler waves of
    // minimum length, so that the instrument's table has no holes.
    int32_t free = indexRegistry.nextFree();
    // With indices {0, 1, 4} taken, fillers take 2 and then 3. After that the next free index is
    // 5, which is not below 4, so the loop stops.
    while (!indexRegistry.used.empty() && free < *indexRegistry.used.rbegin()) {
        const int32_t counter = manager.waveIndex++;
        // A reserve-only signal of the minimum length, holding no samples.
        Signal reserved(static_cast<std::size_t>(deviceConstants->minWaveLength), std::vector<uint8_t>{0},
                        ReserveOnly{});
        auto filler = manager.addGeneratedWaveform(makeGeneratedWaveformName("filler", manager.lineNr, counter),
                                                   std::move(reserved), "filler", *deviceConstants);
        usedWaveforms.push_back(filler);
        // Marked for load so that the sizing step, which throws for an unloaded used wave, accepts
        // it.
        filler->load = true;
        filler->waveIndex = indexRegistry.reserve(free);
        free = indexRegistry.nextFree();
    }
}

void WavetableIR::alignWaveformSizes()
{
    const uint64_t granularity = deviceConstants->waveGranularity;
    for (const auto& wave : usedWaveforms) {
        Signal& signal = wave->signal;
        const uint64_t length = signal.length;
        // A zero-length wave stays at zero, even below its minimum.
        if (length == 0) {
            continue;
        }
        // With granularity 16, a length of 100 becomes 112. A length of 10 becomes 16, then 32 if
        // the wave's minimum is 32. A granularity of 0 skips rounding.
        const uint64_t rounded = granularity == 0 ? length : (length + granularity - 1) / granularity * granularity;
        const uint64_t aligned =
            std::max(static_cast<uint64_t>(static_cast<uint32_t>(wave->minLengthSamples)), rounded);
        if (aligned == length) {
            continue;
        }
        // A reserve-only wave holds no samples, so only its length changes.
        if (!signal.reserveOnly) {
            signal.resizeSamples(signal.channels * aligned);
        }
        signal.length = aligned;
    }
}

void WavetableIR::assignWaveformAllocationSizes()
{
    const std::shared_ptr<CancelCallback> hook = cancel.lock();
    for (const auto& wave : usedWaveforms) {
        // Once the hook reports a stop, the remaining waves are passed over and keep their
        // previous allocation size.
        if (hook && hook->poll()) {
            continue;
        }
        if (!wave->load) {
            throw WavetableException(ErrorMessages::format(msg::kUsedWaveNotLoaded, wave->name));
        }
        if (wave->type == Waveform::eCSV) {
            loadWaveformFile(wave);
        }
        const uint64_t bytes = wave->getByteSize();
        // Rounds up to a multiple of 64 bytes: 100 gives 128, 64 stays 64, and 0 stays 0.
        wave->allocationSize = static_cast<uint32_t>((bytes + 63) / 64 * 64);
    }
}

}  // namespace velora
