#pragma once

#include "image/Signal.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velora {

// Whole frames of a signal that its samples hold; fewer than its length only
// for a malformed signal, which must not be read past.
inline uint64_t readableFrames(const Signal& signal)
{
    if (signal.channels == 0) {
        return 0;
    }
    return std::min<uint64_t>(signal.length, signal.data.size() / signal.channels);
}

// ORs every marker byte into the marker bits of its channel, as appending the
// samples one by one would.
inline void markChannels(std::vector<uint8_t>& markerBits, const std::vector<uint8_t>& marker)
{
    if (markerBits.empty()) {
        return;
    }
    forEachCancellablePiece(marker.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            markerBits[j % markerBits.size()] |= marker[j];
        }
    });
}

}  // namespace velora
