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
    // Folding whole turns away first keeps the product inside 32 bits; the
    // phase word wraps every 360 degrees anyway, and fmod is exact.
    const float reduced = std::fmod(degrees, 360.0f);
    constexpr float wordsPerDegree = 23301.689453125f;
    const float scaled = reduced * wordsPerDegree;
    const auto r = static_cast<std::int32_t>(std::lround(scaled));
    if (r == 0x400000) {
        return r;
    }
    const auto bits = static_cast<std::uint32_t>(r);
    return static_cast<std::int32_t>((bits & 0x400000u) != 0 ? bits | 0xFFC00000u : bits & 0x3FFFFFu);
}

}  // namespace velora
