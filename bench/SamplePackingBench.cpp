// Packing samples into wave-memory words: a 16-million-sample signal in
// every sample format and Dastro16 layout, reported as samples per second.
#include "image/RawWave.hpp"
#include "image/Signal.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// 16 × 1024 × 1024 = 16,777,216 samples.
constexpr std::size_t kSamples = 16 * 1024 * 1024;

const velora::Signal& signalWithMarkerBits(uint8_t markerBits)
{
    // The static is built on the first call, which comes before the timed loop, so making the four
    // large signals is never timed and happens once per process.
    static std::vector<velora::Signal> signals = [] {
        std::vector<double> samples(kSamples);
        std::vector<uint8_t> markers(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) {
            // This is a sine of amplitude 1.2 with a period of about 6,283 samples.
            samples[i] = 1.2 * std::sin(static_cast<double>(i) * 0.001);
            // The marker values cycle 0, 1, 2, 3 across the samples.
            markers[i] = static_cast<uint8_t>(i & 3);
        }
        std::vector<velora::Signal> made;
        for (uint8_t bits = 0; bits < 4; ++bits) {
            made.emplace_back(samples, markers, std::vector<uint8_t>{bits});
        }
        return made;
    }();
    // `markerBits` indexes the four signals, so it must be between 0 and 3.
    return signals[markerBits];
}

void pack(benchmark::State& state, velora::SampleFormat format, uint8_t markerBits)
{
    const velora::Signal& signal = signalWithMarkerBits(markerBits);
    for (auto _ : state) {
        // Every iteration packs the whole signal into a new raw wave.
        auto raw = signal.toRawWave(format);
        benchmark::DoNotOptimize(raw->data());
    }
    // Each iteration counts 16,777,216 samples, whatever the format.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSamples));
}

}  // namespace

// The last argument picks which of the four marker-bit signals is packed.
BENCHMARK_CAPTURE(pack, Brenlo, velora::SampleFormat::eBRENLO, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pack, BrenloLundea, velora::SampleFormat::eBRENLO_LUNDEA, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pack, Dastro16_16bit, velora::SampleFormat::eDASTRO16, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pack, Dastro16_15bit_1marker, velora::SampleFormat::eDASTRO16, 1)->Unit(benchmark::kMillisecond);
// Both Dastro16 marker layouts and the plain layout pack the same samples; only the marker-bit
// value given to the signal changes.
BENCHMARK_CAPTURE(pack, Dastro16_14bit_2markers, velora::SampleFormat::eDASTRO16, 3)->Unit(benchmark::kMillisecond);
