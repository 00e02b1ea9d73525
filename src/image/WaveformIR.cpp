/*
 * Builds planning-side waves from front or plain waves and takes the alignment from the device
 * constants. Each copying constructor ends by resetting the parse state of the shared File. The
 * TakeSamples path moves the signal out of the front wave before the base copy runs, so the
 * samples are never held twice.
 */
#include "image/WaveformIR.hpp"

#include "support/DeviceConstants.hpp"

namespace velora {

WaveformIR::WaveformIR(std::string waveName, Type waveType, const DeviceConstants& constants)
    : Waveform(std::move(waveName), waveType, constants), alignment(static_cast<int32_t>(constants.waveAlignment))
{
}

WaveformIR::WaveformIR(const std::shared_ptr<WaveformFront>& front)
    : WaveformIR(std::static_pointer_cast<Waveform>(front))
{
}

WaveformIR::WaveformIR(const std::shared_ptr<Waveform>& wave)
    : Waveform(*wave), alignment(static_cast<int32_t>(wave->deviceConstants->waveAlignment))
{
    resetSharedFileState();
}

namespace {

// Assigning a fresh Signal leaves the source in a known empty state rather than a moved-from one.
Signal takeSignal(Waveform& wave)
{
    Signal taken = std::move(wave.signal);
    wave.signal = Signal();
    return taken;
}

}  // namespace

WaveformIR::WaveformIR(const std::shared_ptr<WaveformFront>& front, TakeSamples)
    : WaveformIR(takeSignal(*front), *front)
{
}

// The fields are copied after the samples were taken out, so only the empty
// signal is copied.
WaveformIR::WaveformIR(Signal&& samples, const Waveform& fields)
    : Waveform(fields), alignment(static_cast<int32_t>(fields.deviceConstants->waveAlignment))
{
    signal = std::move(samples);
    resetSharedFileState();
}

void WaveformIR::resetSharedFileState()
{
    if (fileName) {
        fileName->resetParseState();
    }
}

}  // namespace velora
