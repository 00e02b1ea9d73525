// Wave arithmetic and the filter on large operands: add of 8 waves of
// 1,000,000 samples, join of 1,000 short waves, and a 64-tap filter over
// 1,000,000 samples. Reported as result samples per second.
#include "frontend/Resources.hpp"
#include "image/WaveformFront.hpp"
#include "support/DeviceConstants.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using velora::Value;

// One million samples is the length of each large operand and of the add and filter results.
constexpr int32_t kSamples = 1000000;

// A fresh table per iteration (else the second call reuses the first
// result) holding the operand waves that `operands` makes; only the call is
// timed.
template <typename MakeOperands>
void run(benchmark::State& state, const std::string& function, MakeOperands makeOperands, int64_t resultSamples)
{
    const velora::DeviceConstants constants = velora::getDeviceConstants(velora::AwgDeviceType::VESKA);
    for (auto _ : state) {
        // Building the table, the generator and all operand waves happens while timing is paused,
        // so only `generator.call` is measured.
        state.PauseTiming();
        auto front = std::make_shared<velora::WavetableFront>(constants, 0, 0, boost::filesystem::path());
        velora::WaveformGenerator generator(front, [](const std::string&) {});
        const std::vector<Value> arguments = makeOperands(*front);
        state.ResumeTiming();
        // The function is looked up by name and applied to the operand values built for this
        // iteration's table.
        auto wave = generator.call(function, arguments);
        benchmark::DoNotOptimize(wave->signal.data.data());
        state.PauseTiming();
        // The result and the table are freed while timing is paused, so large deallocations do not
        // count.
        wave.reset();
        front.reset();
        state.ResumeTiming();
    }
    // The throughput is measured in result samples, which each caller passes in, not in operand
    // samples.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * resultSamples);
}

Value addWave(velora::WavetableFront& front, std::vector<double> samples, int32_t id)
{
    // The wave is registered under the name "operand" with `id` as its parameter, and only its
    // name goes back as the Value. Each call site passes a different id.
    return Value(front.addGeneratedWaveform(velora::Signal(std::move(samples), 1u), "operand", {Value(id)})->name);
}

std::vector<double> sineSamples(int32_t n, double periods)
{
    std::vector<double> samples(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // 6.283185307179586 is 2π, so there are `periods` full cycles over n samples, with
        // amplitude 0.1.
        samples[static_cast<std::size_t>(i)] = 0.1 * std::sin(6.283185307179586 * periods * i / n);
    }
    return samples;
}

void BM_AddEightWaves(benchmark::State& state)
{
    run(
        state, "add",
        [](velora::WavetableFront& front) {
            std::vector<Value> waves;
            for (int32_t k = 0; k < 8; ++k) {
                // Wave k has k + 1 cycles, and the eight waves of amplitude 0.1 sum to at most
                // 0.8.
                waves.push_back(addWave(front, sineSamples(kSamples, k + 1.0), k));
            }
            return waves;
        },
        kSamples);
}

void BM_JoinThousandShortWaves(benchmark::State& state)
{
    constexpr int32_t kWaves = 1000;
    constexpr int32_t kLength = 64;
    run(
        state, "join",
        [](velora::WavetableFront& front) {
            std::vector<Value> waves;
            for (int32_t k = 0; k < kWaves; ++k) {
                // k % 7 gives 1 to 7 cycles per wave, and 1,000 waves of 64 samples join into
                // 64,000 samples.
                waves.push_back(addWave(front, sineSamples(kLength, 1.0 + k % 7), k));
            }
            return waves;
        },
        int64_t{kWaves} * kLength);
}

void BM_FilterSixtyFourTaps(benchmark::State& state)
{
    run(
        state, "filter",
        [](velora::WavetableFront& front) {
            // The operands are 64 equal taps of 1/64, a one-sample wave of 1.0, and a 1,000-cycle
            // sine of 1,000,000 samples.
            return std::vector<Value>{addWave(front, std::vector<double>(64, 1.0 / 64), 0),
                                      addWave(front, {1.0}, 1), addWave(front, sineSamples(kSamples, 1000.0), 2)};
        },
        kSamples);
}

}  // namespace

BENCHMARK(BM_AddEightWaves)->Unit(benchmark::kMillisecond);
// A result of 64,000 samples is short, so this one is reported in microseconds.
BENCHMARK(BM_JoinThousandShortWaves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterSixtyFourTaps)->Unit(benchmark::kMillisecond);
