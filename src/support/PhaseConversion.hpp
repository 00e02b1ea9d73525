#pragma once

#include <cstdint>

namespace velora {

// The oscillator frequency word: frequency x 2^48 / sampleRate, truncated
// toward zero. Throws std::invalid_argument for a zero or non-finite rate or
// frequency, std::overflow_error when the word does not fit 64 bits.
std::int64_t frequencyToPhaseIncrement(double frequency, double sampleRate);

// The phase word of an angle: 2^22 stands for 180 degrees; the rounded
// product keeps its low 22 bits, sign-extended from bit 22, except that
// exactly +180 degrees stays positive (0x400000). Throws
// std::invalid_argument for a non-finite angle.
std::int32_t degreesToPhase(float degrees);

}  // namespace velora
