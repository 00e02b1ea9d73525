#pragma once

#include <cstdint>

namespace velora {

// The oscillator frequency word: frequency x 2^48 / sampleRate, truncated
// toward zero. Throws std::invalid_argument for a zero or non-finite rate or
// frequency, std::overflow_error when the word does not fit 64 bits.
std::int64_t frequencyToPhaseIncrement(double frequency, double sampleRate);

// The phase word of an angle: 2^22 stands for 180 degrees, the angle is taken
// modulo 360 as a 23-bit two's complement value sign-extended to 32 bits, and
// +180 degrees stays positive. Throws std::invalid_argument for a non-finite
// angle.
std::int32_t degreesToPhase(float degrees);

}  // namespace velora
