// Waveform functions on 1,000,000 samples, reported as samples per second;
// bench/waveform_numpy_bench.py times numpy's vectorised form of the same
// formulas for comparison.
#include "frontend/Resources.hpp"
#include "image/WaveformFront.hpp"
#include "support/DeviceConstants.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every function is asked for 1,000,000 samples.
constexpr int32_t kSamples = 1000000;

void generate(benchmark::State& state, const std::string& function, std::vector<velora::Value> arguments)
{
    const velora::DeviceConstants constants = velora::getDeviceConstants(velora::AwgDeviceType::VESKA);
    // The engine is seeded once, before the loop and not per iteration, so the sequence of draws
    // repeats between runs while each iteration continues it.
    velora::Resources::randomEngine().seed(5489u);
    for (auto _ : state) {
        // A fresh table each time, or the second call would reuse the first wave.
        state.PauseTiming();
        // A new table is made for each iteration, as the comment above explains, and is made while
        // timing is paused.
        auto front = std::make_shared<velora::WavetableFront>(constants, 0, 0, boost::filesystem::path());
        velora::WaveformGenerator generator(front, [](const std::string&) {});
        state.ResumeTiming();
        auto wave = generator.call(function, arguments);
        benchmark::DoNotOptimize(wave->signal.data.data());
        state.PauseTiming();
        // The wave and table are freed while timing is paused, so freeing a million samples is not
        // timed.
        wave.reset();
        front.reset();
        state.ResumeTiming();
    }
    // Each iteration counts 1,000,000 samples.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSamples);
}

using velora::Value;

void BM_Sine(benchmark::State& state)
{
    // The arguments are the length, 0.25 and 1000.0, passed as they stand.
    generate(state, "sine", {Value(kSamples), Value(0.25), Value(1000.0)});
}

void BM_Gauss(benchmark::State& state)
{
    // For 1,000,000 samples the arguments are 500,000.0 and 125,000.0, half and an eighth of the
    // length.
    generate(state, "gauss", {Value(kSamples), Value(kSamples / 2.0), Value(kSamples / 8.0)});
}

void BM_Drag(benchmark::State& state)
{
    // These are the same arguments as BM_Gauss, so the two are directly comparable.
    generate(state, "drag", {Value(kSamples), Value(kSamples / 2.0), Value(kSamples / 8.0)});
}

void BM_RandomGauss(benchmark::State& state)
{
    // This is the only function here that draws from the random engine seeded above.
    generate(state, "randomGauss", {Value(kSamples), Value(0.0), Value(0.25)});
}

}  // namespace

BENCHMARK(BM_Sine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gauss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomGauss)->Unit(benchmark::kMillisecond);
