/*
 * Constructs front waves. One constructor starts from the base defaults; the other copies the base
 * fields plus duplicateName and argumentValues under a new name and leaves the rest at their
 * initial values.
 */
#include "image/WaveformFront.hpp"

namespace velora {

WaveformFront::WaveformFront(std::string waveName, Type waveType, const DeviceConstants& constants)
    : Waveform(std::move(waveName), waveType, constants)
{
}

WaveformFront::WaveformFront(const std::shared_ptr<WaveformFront>& other, std::string newName)
    : Waveform(std::static_pointer_cast<Waveform>(other), std::move(newName)),
      duplicateName(other->duplicateName),
      argumentValues(other->argumentValues)
{
}

}  // namespace velora
