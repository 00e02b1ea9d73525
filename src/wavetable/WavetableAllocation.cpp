// Placement of the used waves in wave memory: linear placement, or
// page-table placement in FIFO play mode.

#include "support/CancelCallback.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/FifoPlacement.hpp"
#include "wavetable/PageAllocator.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableIR.hpp"

namespace velora {

namespace {
constexpr uint32_t kRoundedSizeUnit = 64;

uint64_t roundUp(uint64_t value, uint64_t unit)
{
    return unit == 0 ? value : (value + unit - 1) / unit * unit;
}

// The instrument's wave table sits in front of the waves on kinds without
// mapped placement: a header and one entry per wave.
constexpr uint64_t kWaveTableHeaderBytes = 84;
constexpr uint64_t kWaveTableEntryBytes = 32;
}  // namespace

void WavetableIR::allocate(bool pageTable, bool mapped)
{
    if (pageTable) {
        allocateWaveformsForFifo();
    } else {
        allocateWaveforms(mapped);
    }
}

void WavetableIR::allocateWaveforms(bool mapped)
{
    const uint64_t page = deviceConstants->pageSize;
    uint32_t offset = 0;
    uint32_t lastSize = 0;
    uint64_t count = 0;
    const std::shared_ptr<CancelCallback> hook = cancel.lock();

    // Small waves share a page as long as they do not cross its end; the
    // first wave, a wave that would cross it and every wave behind one
    // larger than a page start on a page boundary.
    forEachWaveform(
        [&](std::shared_ptr<WaveformIR>& wave) {
            if (hook && hook->poll()) {
                return;
            }
            if (!wave->load) {
                throw WavetableException(ErrorMessages::format(msg::kUsedWaveNotLoaded, wave->name));
            }
            const auto boundary = static_cast<uint32_t>(roundUp(offset, page));
            if (wave->type == Waveform::eCSV) {
                loadWaveformFile(wave);
            }
            const auto size = static_cast<uint32_t>(roundUp(wave->getByteSize(), kRoundedSizeUnit));
            if (count == 0 || lastSize > page || uint64_t{offset} + size > boundary) {
                offset = boundary;
                wave->alignment = static_cast<int32_t>(page);
            }
            wave->globalAddress = endAddress + offset;
            offset += size;
            ++count;
            lastSize = size;
        },
        mapped ? 0 : kByIndex);

    const auto tableBytes =
        mapped ? 0u : static_cast<uint32_t>(roundUp(kWaveTableHeaderBytes + kWaveTableEntryBytes * count, page));
    PageAllocator pages(deviceConstants->waveMemorySize, deviceConstants->pageSize, deviceConstants->maxLoadPages);
    for (const auto& wave : usedWaveforms) {
        wave->globalAddress += tableBytes;
        if (pages.tryAllocate(wave->globalAddress, wave->getByteSize()) != 0) {
            wave->resident = true;
        }
    }
    startAddress += tableBytes;
    endAddress += tableBytes + offset;
}

void WavetableIR::allocateWaveformsForFifo()
{
    FifoPlacement placement(*deviceConstants, endAddress);
    const uint32_t page = deviceConstants->pageSize;

    // Waves that need a fixed place go first and only where they stay; the
    // rest may also be streamed through the cache.
    auto placeWaves = [&](bool fixed) {
        for (const auto& wave : usedWaveforms) {
            if (wave->allocationSize == 0 || wave->fixedAllocation != fixed) {
                continue;
            }
            const uint32_t size = wave->allocationSize;
            std::optional<FifoPlacement::Block> block;
            if (size < page) {
                block = placement.placePacked(size);
            }
            if (!block) {
                block = placement.placeReserved(size);
            }
            if (!block && !fixed) {
                block = placement.placeStreamed(size);
                if (block) {
                    block->paged = false;
                }
            }
            if (!block) {
                throw WavetableException(
                    fixed ? "Waveform allocation error: Waveforms requiring fixed allocation exceed cache memory size"
                          : "Waveform allocation error: Out of memory");
            }
            if (fixed) {
                placement.markFixed(*block);
            }
            wave->globalAddress = block->start;
            wave->resident = block->paged;
        }
    };
    placeWaves(true);
    placeWaves(false);

    if (!placement.getBlocks().empty()) {
        endAddress = placement.getBlocks().back().end;
    }
}

}  // namespace velora
