// Samples of generated waves that nothing reads any more: a program that
// builds many waves from intermediate ones would otherwise hold every
// intermediate wave's samples until the end of the compile.

#include "wavetable/WavetableFront.hpp"

#include "support/CancelScope.hpp"

#include <algorithm>

namespace velora {

namespace {

// Samples made since the last look that start a look even when few are kept.
constexpr uint64_t kMinBytesBetweenReleases = uint64_t{16} << 20;

uint64_t sampleBytes(const Signal& signal)
{
    return signal.data.capacity() * sizeof(double) + signal.marker.capacity();
}

}  // namespace

void WavetableFront::setRegenerator(Regenerator regenerate, Reproducible reproducible)
{
    regenerate_ = std::move(regenerate);
    reproducible_ = std::move(reproducible);
}

void WavetableFront::restoreSamples(const std::shared_ptr<WaveformFront>& wave) const
{
    if (!wave || !wave->samplesReleased) {
        return;
    }
    // Made again from the arguments as they were: waves named there are
    // restored on the way, through the same look-ups.
    Signal made = regenerate_(*wave);
    wave->signal.data = std::move(made.data);
    wave->signal.marker = std::move(made.marker);
    wave->samplesReleased = false;
    // A restore runs while a waveform function reads its arguments, which
    // may hold on to samples of waves that only this table holds: no waves
    // are let go from here.
    trackSamples(wave, false);
}

void WavetableFront::restoreWavesMadeFrom(const std::string& name) const
{
    const auto released = releasedMadeFrom_.find(name);
    if (released == releasedMadeFrom_.end() || released->second.empty()) {
        return;
    }
    // Restoring reads waves by name and lets none go, so the list stays as
    // it is while it is walked. A position may have been let go twice, or
    // belong to a wave that a pass's end took back.
    for (const int32_t position : released->second) {
        if (static_cast<std::size_t>(position) < manager.waveforms.size()) {
            restoreSamples(manager.waveforms[static_cast<std::size_t>(position)]);
        }
    }
    released->second.clear();
}

void WavetableFront::restoreReleasedSamples(bool onlyLoaded)
{
    for (const auto& wave : manager.waveforms) {
        if (!onlyLoaded || wave->load) {
            restoreSamples(wave);
        }
    }
}

void WavetableFront::trackSamples(const std::shared_ptr<WaveformFront>& wave, bool mayRelease) const
{
    if (!regenerate_ || wave->signal.reserveOnly || wave->signal.data.empty() || !reproducible_(*wave)) {
        return;
    }
    const std::optional<int32_t> position = manager.positionOf(wave);
    if (!position) {
        return;
    }
    heldSamples_.push_back(*position);
    bytesSinceRelease_ += sampleBytes(wave->signal);
    if (mayRelease && bytesSinceRelease_ >= std::max(kMinBytesBetweenReleases, bytesKept_)) {
        releaseUnreadSamples();
    }
}

void WavetableFront::releaseUnreadSamples() const
{
    bytesKept_ = 0;
    bytesSinceRelease_ = 0;
    // A look walks every wave that holds samples and lets go of tens of
    // thousands of small ones: it asks to stop as other long walks do. A
    // stop leaves the list with positions twice, which nothing reads again.
    CancelCountdown ticks(kCancelStride);
    std::erase_if(heldSamples_, [this, &ticks](int32_t position) {
        ticks.tick();
        if (static_cast<std::size_t>(position) >= manager.waveforms.size()) {
            // Taken back by the end of a pass whose effects were not kept.
            return true;
        }
        const std::shared_ptr<WaveformFront>& wave = manager.waveforms[static_cast<std::size_t>(position)];
        // A wave that is loaded or was changed in place keeps its samples
        // from then on, even where the end of a pass whose effects are not
        // kept takes the load or the change back: letting samples go only
        // saves memory.
        if (wave->samplesReleased || wave->load || manager.reuseBlockedAt(position)) {
            return true;
        }
        // Anyone else holding the record may still read the samples.
        if (wave.use_count() > 1) {
            bytesKept_ += sampleBytes(wave->signal);
            return false;
        }
        Signal& signal = wave->signal;
        decltype(signal.data)().swap(signal.data);
        decltype(signal.marker)().swap(signal.marker);
        wave->samplesReleased = true;
        for (const Value& argument : wave->argumentValues) {
            if (argument.type() == ValueType::eSTRING) {
                releasedMadeFrom_[argument.toString()].push_back(position);
            }
        }
        return true;
    });
}

}  // namespace velora
