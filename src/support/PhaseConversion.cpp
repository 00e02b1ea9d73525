#include "support/PhaseConversion.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace velora {

std::int64_t frequencyToPhaseIncrement(double frequency, double sampleRate)
{
    if (sampleRate == 0.0 || !std::isfinite(sampleRate)) {
        throw std::invalid_argument("cannot convert a frequency to a phase increment at a sample rate of " +
                                    std::to_string(sampleRate));
    }
    if (!std::isfinite(frequency)) {
        throw std::invalid_argument("cannot convert a non-finite frequency to a phase increment");
    }
    const double increment = std::trunc(frequency * 281474976710656.0 / sampleRate);
    // 2^63 is exact in double; anything at or beyond it would not convert.
    constexpr double limit = 9223372036854775808.0;
    if (!(increment < limit && increment >= -limit)) {
        throw std::overflow_error("phase increment of frequency " + std::to_string(frequency) +
                                  " at sample rate " + std::to_string(sampleRate) + " exceeds 64 bits");
    }
    return static_cast<std::int64_t>(increment);
}

std::int32_t degreesToPhase(float degrees)
{
    if (!std::isfinite(degrees)) {
        throw std::invalid_argument("cannot convert a non-finite angle to a phase");
    }
    constexpr float wordsPerDegree = 23301.689453125f;
    const float product = degrees * wordsPerDegree;
    // Only the low 32 bits of the rounded product make the word. A float of
    // 2^63 or more in magnitude is a multiple of 2^40, so its low bits are 0
    // and need no conversion (which would not fit in 64 bits anyway).
    constexpr float twoTo63 = 9223372036854775808.0f;
    std::uint32_t bits = 0;
    if (std::fabs(product) < twoTo63) {
        bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(product)));
    }
    if (bits == 0x400000u) {
        return static_cast<std::int32_t>(bits);
    }
    return static_cast<std::int32_t>((bits & 0x400000u) != 0 ? bits | 0xFFC00000u : bits & 0x3FFFFFu);
}

}  // namespace velora
