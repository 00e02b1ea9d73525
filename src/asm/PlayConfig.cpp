/*
 * Packs a play's settings into its 32-bit play word, one bit field per setting; a dummy or held
 * play forces the channel bits and the no-wave bit.
 */
#include "asm/PlayConfig.hpp"

namespace velora {

namespace {
uint32_t field(uint32_t value, unsigned shift, uint32_t mask)
{
    return (value << shift) & (mask << shift);
}
}  // namespace

uint32_t PlayConfig::toWord(int32_t fallbackRate) const
{
    // A negative rate takes the fallback; if that is negative too, the rate field stays 0 and bit
    // 22 is set instead.
    const int32_t effectiveRate = rate >= 0 ? rate : fallbackRate;
    const bool noWave = dummy || hold;

    uint32_t word = field(noWave ? 1u : channelMask, 0, 0x3);
    word |= field(effectiveRate >= 0 ? static_cast<uint32_t>(effectiveRate) : 0u, 2, 0xF);
    word |= field(hold ? 0x27Cu : suppress, 6, 0x3FFF);
    word |= field(is4Channel ? channelMask : 0u, 20, 0x3);
    word |= field(effectiveRate < 0 ? 1u : 0u, 22, 0x1);
    word |= field(noWave ? 1u : 0u, 23, 0x1);
    word |= field(markerBits, 24, 0xF);
    word |= field(trigger, 28, 0x3);
    word |= field(precompFlags, 30, 0x3);
    return word;
}

}  // namespace velora
