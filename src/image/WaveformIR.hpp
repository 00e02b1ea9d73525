#pragma once

#include "image/Waveform.hpp"
#include "image/WaveformFront.hpp"

#include <memory>
#include <string>

namespace velora {

// A wave as memory planning holds it after the program has been evaluated.
class WaveformIR : public Waveform {
public:
    WaveformIR(std::string name, Type type, const DeviceConstants& constants);
    // Copies of a front wave or of a plain record under the same name. A file
    // record is shared and its parse state reset, so the planning side reads
    // the file afresh (the source wave sees the reset too).
    explicit WaveformIR(const std::shared_ptr<WaveformFront>& front);
    explicit WaveformIR(const std::shared_ptr<Waveform>& wave);
    // As above, but the samples are taken over rather than copied, so that a
    // large wave is not held twice; the source is left with an empty signal.
    struct TakeSamples {};
    WaveformIR(const std::shared_ptr<WaveformFront>& front, TakeSamples);

    bool needsLoad = false;        // the program loads it (prefetch planner)
    bool fixedAllocation = false;  // it has a fixed place in FIFO play
    bool resident = false;         // its first pages were reserved in wave memory
    int32_t alignment;             // address alignment in bytes

private:
    WaveformIR(Signal&& samples, const Waveform& fields);
    void resetSharedFileState();
};

}  // namespace velora
