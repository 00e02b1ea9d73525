/*
 * Times writing a packed image out to a `std::string` and to a `std::ostringstream`, for one wave
 * and for 64 waves. `fillImage` fills a fresh `ElfWriter` with wave sections end to end and then a
 * block of code words. Every wave points into the same 4 MiB sample buffer from `sampleBuffer`, so
 * the setup copies no sample data. Throughput counts only the wave bytes.
 */
#include "image/ElfWriter.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using velora::ElfWriter;

// 4 << 20 is 4,194,304 bytes, and the int expression fits easily before it widens to uint64_t.
constexpr uint64_t kWaveBytes = 4 << 20;

// An image of `waves` waves of 4 MiB each, laid end to end from address 0,
// sharing one sample buffer as packed waves share nothing but their size.
void fillImage(ElfWriter& writer, int waves, const std::shared_ptr<const char>& samples)
{
    writer.setCodeBase(0);
    for (int i = 0; i < waves; ++i) {
        ElfWriter::WaveSection wave;
        wave.name = "w" + std::to_string(i);
        // Wave i starts where wave i−1 ends, so the sections never overlap; for example, wave 2
        // starts at 8,388,608.
        wave.globalAddress = static_cast<uint64_t>(i) * kWaveBytes;
        wave.alignment = 64;
        wave.size = kWaveBytes;
        // Copying the shared_ptr gives every wave the same bytes. Only the reference count grows,
        // so 64 waves still hold one 4 MiB buffer.
        wave.bytes = samples;
        writer.addWaveSection(std::move(wave), true, 0);
    }
    // 1024 copies of one constant word, a fixed amount of code that is small next to the waves.
    writer.addCode(std::vector<uint32_t>(1024, 0x12345678));
}

std::shared_ptr<const char> sampleBuffer()
{
    auto buffer = std::make_shared<std::string>(kWaveBytes, '\x5a');
    // The aliasing constructor points at the string's bytes but shares ownership of the string, so
    // the bytes live as long as any wave holds them.
    return std::shared_ptr<const char>(buffer, buffer->data());
}

void BM_WriteImageToString(benchmark::State& state)
{
    const int waves = static_cast<int>(state.range(0));
    const auto samples = sampleBuffer();
    for (auto _ : state) {
        ElfWriter writer(2);
        fillImage(writer, waves, samples);
        std::string image;
        // The returned status and the string's data both go through DoNotOptimize, so the write
        // cannot be discarded.
        benchmark::DoNotOptimize(writer.write(image));
        benchmark::DoNotOptimize(image.data());
    }
    // Only sample bytes count, with no headers or code: 64 waves give 268,435,456 bytes per
    // iteration.
    state.SetBytesProcessed(state.iterations() * waves * static_cast<int64_t>(kWaveBytes));
}

void BM_WriteImageToStream(benchmark::State& state)
{
    const int waves = static_cast<int>(state.range(0));
    const auto samples = sampleBuffer();
    for (auto _ : state) {
        ElfWriter writer(2);
        fillImage(writer, waves, samples);
        std::ostringstream image;
        benchmark::DoNotOptimize(writer.write(image));
    }
    state.SetBytesProcessed(state.iterations() * waves * static_cast<int64_t>(kWaveBytes));
}

// 64 waves of 4 MiB: a 256 MiB image.
BENCHMARK(BM_WriteImageToString)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteImageToStream)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
