#pragma once

#include <cstdint>

namespace velora {

// The settings of one play, and their packing into the play word that the
// cwvf instruction carries.
struct PlayConfig {
    uint32_t channelMask = 0xFFFFFFFFu;
    int32_t rate = 0;  // negative: the play names no rate, the word takes a fallback
    uint32_t suppress = 0;
    bool is4Channel = false;
    uint32_t markerBits = 0;
    uint32_t trigger = 0;
    uint32_t precompFlags = 0;
    bool now = false;  // passed through from the play built-ins; not packed
    bool hold = false;
    bool dummy = false;

    // Every field is shifted into place and then masked, so values wider than
    // their field lose their high bits.
    uint32_t toWord(int32_t fallbackRate) const;

    friend bool operator==(const PlayConfig&, const PlayConfig&) = default;
};

}  // namespace velora
