// The waves a program uses, per device, and how much wave memory they take.

#include "wavetable/PrefetchPlanner.hpp"

#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "wavetable/WavetableIR.hpp"

#include <algorithm>
#include <stdexcept>

namespace velora {

PrefetchPlanner::WaveList PrefetchPlanner::getUsedWaveforms(uint64_t deviceIndex) const
{
    if (deviceIndex >= usedWaves.size()) {
        throw std::out_of_range("invalid vector subscript");
    }
    WaveList waves;
    for (const auto& name : usedWaves[deviceIndex].names()) {
        if (auto wave = wavetable->getWaveform(name)) {
            waves.push_back(std::move(wave));
        }
    }
    return waves;
}

std::vector<uint64_t> PrefetchPlanner::measuredDevices() const
{
    if (config->channelGrouping > 1 && isKindInMask(config->deviceType, awgmask::kVeska)) {
        std::vector<uint64_t> all;
        for (int32_t k = 0; k < config->channelGrouping; ++k) {
            all.push_back(static_cast<uint64_t>(k));
        }
        return all;
    }
    // A negative index must fail the subscript check, not wrap to a small one.
    return {config->deviceIndex < 0 ? UINT64_MAX : static_cast<uint64_t>(config->deviceIndex)};
}

uint32_t PrefetchPlanner::getWaveMemoryExtent() const
{
    uint32_t extent = 0;
    for (const uint64_t device : measuredDevices()) {
        for (const auto& wave : getUsedWaveforms(device)) {
            // Unsigned 32-bit on purpose: an address below waveBase wraps.
            extent = std::max(extent, wave->getByteSize() + wave->globalAddress - config->waveBase);
        }
    }
    return extent;
}

uint32_t PrefetchPlanner::getTotalWaveBytes() const
{
    uint32_t largest = 0;
    for (const uint64_t device : measuredDevices()) {
        uint32_t sum = 0;
        for (const auto& wave : getUsedWaveforms(device)) {
            sum += wave->getByteSize();
        }
        largest = std::max(largest, sum);
    }
    return largest;
}

}  // namespace velora
