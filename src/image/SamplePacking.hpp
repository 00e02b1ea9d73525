#pragma once

#include <cstdint>

namespace velora {

// Packing of one sample (and its marker byte) into a 16-bit wave-memory word.
// Samples are limited to -1.0..1.0 first, so out-of-range values saturate and
// NaN becomes -1.0; then scaled by 2^(bits-1) - 1 so that +1.0 and -1.0 get
// symmetric codes, and rounded to nearest with halves away from zero.

namespace detail {

inline double clampSample(double x)
{
    // This order maps NaN to -1.0: every comparison with it is false.
    const double atLeast = (-1.0 < x) ? x : -1.0;
    return (atLeast < 1.0) ? atLeast : 1.0;
}

// |v| <= 32767 here, so truncation and the difference are exact.
inline int32_t roundHalfAway(double v)
{
    const int32_t whole = static_cast<int32_t>(v);
    const double fraction = v - whole;
    // Without branches, so that packing loops vectorise.
    return whole + static_cast<int32_t>(fraction >= 0.5) - static_cast<int32_t>(fraction <= -0.5);
}

}  // namespace detail

// 16-bit two's complement sample, no marker.
inline uint16_t packSample16(double x)
{
    return static_cast<uint16_t>(detail::roundHalfAway(detail::clampSample(x) * 32767.0));
}

// 15-bit sample above marker bit 0.
inline uint16_t packSample15Marker1(double x, uint8_t marker)
{
    const int32_t sample = detail::roundHalfAway(detail::clampSample(x) * 16383.0);
    return static_cast<uint16_t>((static_cast<uint32_t>(sample) << 1) | (marker & 1u));
}

// 14-bit sample above marker bits 1 and 0.
inline uint16_t packSample14Marker2(double x, uint8_t marker)
{
    const int32_t sample = detail::roundHalfAway(detail::clampSample(x) * 8191.0);
    return static_cast<uint16_t>((static_cast<uint32_t>(sample) << 2) | (marker & 3u));
}

// The sample of a 16-bit device word with two marker bits in its low bits.
inline double unpackSampleMasked(uint16_t word)
{
    return static_cast<int16_t>(word & 0xFFFCu) / 32767.0;
}

// The sample of an 18-bit device word: a 16-bit sample above two marker bits.
inline double unpackSampleShifted(uint32_t word)
{
    return static_cast<int16_t>((word >> 2) & 0xFFFFu) / 32767.0;
}

inline uint8_t unpackMarkerBits(uint32_t word)
{
    return static_cast<uint8_t>(word & 3u);
}

}  // namespace velora
