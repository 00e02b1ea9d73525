#pragma once

#include <cstdint>

namespace velora {

// How samples and marker bits are packed into the 16-bit words of a device
// generation's wave memory.
enum class SampleFormat : int32_t {
    // bits 15-2: 14-bit sample, bits 1-0: marker bits.
    eBRENLO = 0,
    // 16+0, 15+1 or 14+2 bits, chosen per wave by the marker bits in use.
    eDASTRO16 = 1,
    // What LUNDEA reports; packed exactly like eBRENLO. Every value other
    // than eDASTRO16 means Brenlo words.
    eBRENLO_LUNDEA = 2,
};

constexpr bool usesDastro16Words(SampleFormat format)
{
    return format == SampleFormat::eDASTRO16;
}

}  // namespace velora
