/*
 * Writes the wavetable's waves into an ElfWriter in one of two layouts. Absolute placement walks
 * the waves by address and asks the writer for a gap before each one. Mapped placement walks them
 * by index with no gaps. Both pass the config's sample format to the writer.
 */
#include "driver/ElfWavePlacement.hpp"

#include "image/ElfWriter.hpp"
#include "image/RawWave.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "wavetable/WavetableIR.hpp"

namespace velora {

void writeWavesToElfAbsolute(const AWGCompilerConfig& config, const WavetableIR& table, ElfWriter& writer)
{
    // The first wave's gap is measured from the table's start address.
    uint64_t previousEnd = table.getStartAddress();
    table.forEachWaveform(
        [&](std::shared_ptr<WaveformIR>& wave) {
            if (!wave->load || wave->signal.length == 0) {
                return;
            }
            const uint64_t address = wave->globalAddress;
            const uint64_t alignment = wave->alignment > 0 ? static_cast<uint64_t>(wave->alignment) : 1;
            // A wave placed over the end of the previous one gets no gap
            // rather than a wrapped-around one.
            const uint64_t distance = address > previousEnd ? address - previousEnd : 0;
            // Rounded down to the alignment: a distance of 30 with alignment 16 gives a gap of 16.
            // An alignment of 0 or less counts as 1, which leaves the gap exact.
            const uint64_t gap = distance - distance % alignment;
            const auto packed = writer.addWave(wave, config.sampleFormat, false, static_cast<uint32_t>(gap));
            previousEnd = address + packed->size();
        },
        WavetableIR::kByAddress);
}

void writeWavesToElfMapped(const AWGCompilerConfig& config, const WavetableIR& table, ElfWriter& writer)
{
    table.forEachWaveform(
        [&](std::shared_ptr<WaveformIR>& wave) { writer.addWave(wave, config.sampleFormat, true, 0); },
        WavetableIR::kByIndex);
}

}  // namespace velora
