#include "driver/ElfWavePlacement.hpp"

#include "driver/AWGCompilerConfig.hpp"
#include "image/ElfWriter.hpp"
#include "image/RawWave.hpp"
#include "wavetable/WavetableIR.hpp"

namespace velora {

namespace {

// The packed samples of a wave as the writer keeps them: the packed wave
// lives as long as the writer holds its bytes.
ElfWriter::WaveSection packWave(const WaveformIR& wave, SampleFormat format)
{
    const std::shared_ptr<const RawWave> raw = wave.signal.toRawWave(format);
    ElfWriter::WaveSection section;
    section.name = wave.name;
    section.globalAddress = wave.globalAddress;
    section.alignment = wave.alignment > 0 ? static_cast<uint64_t>(wave.alignment) : 1;
    section.size = raw->size();
    section.reserveOnly = wave.signal.reserveOnly;
    section.bytes = std::shared_ptr<const char>(raw, reinterpret_cast<const char*>(raw->data()));
    return section;
}

}  // namespace

void writeWavesToElfAbsolute(const AWGCompilerConfig& config, const WavetableIR& table, ElfWriter& writer)
{
    uint64_t previousEnd = table.getStartAddress();
    table.forEachWaveform(
        [&](std::shared_ptr<WaveformIR>& wave) {
            if (!wave->load || wave->signal.length == 0) {
                return;
            }
            ElfWriter::WaveSection section = packWave(*wave, config.sampleFormat);
            // A wave placed over the end of the previous one gets no gap
            // rather than a wrapped-around one.
            const uint64_t distance = section.globalAddress > previousEnd ? section.globalAddress - previousEnd : 0;
            const uint64_t gap = distance - distance % section.alignment;
            previousEnd = section.globalAddress + section.size;
            writer.addWaveSection(std::move(section), false, static_cast<uint32_t>(gap));
        },
        WavetableIR::kByAddress);
}

void writeWavesToElfMapped(const AWGCompilerConfig& config, const WavetableIR& table, ElfWriter& writer)
{
    table.forEachWaveform(
        [&](std::shared_ptr<WaveformIR>& wave) { writer.addWaveSection(packWave(*wave, config.sampleFormat), true, 0); },
        WavetableIR::kByIndex);
}

}  // namespace velora
