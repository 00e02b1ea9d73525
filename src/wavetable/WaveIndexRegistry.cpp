/*
 * Reserves explicit wave indices, refusing one that is taken before checking the limit. nextFree
 * advances a cursor past taken indices and never passes a free one.
 */
#include "wavetable/WaveIndexRegistry.hpp"

#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableException.hpp"

namespace velora {

int32_t WaveIndexRegistry::reserve(int32_t index)
{
    if (used.count(index) != 0) {
        throw WavetableException(ErrorMessages::format(msg::kWaveIndexAlreadyUsed));
    }
    if (index >= limit) {
        throw WavetableException(ErrorMessages::format(msg::kWaveIndexBeyondTable));
    }
    used.insert(index);
    return index;
}

int32_t WaveIndexRegistry::nextFree()
{
    while (used.count(next) != 0) {
        ++next;
    }
    return next;
}

}  // namespace velora
