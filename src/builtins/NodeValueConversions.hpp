#pragma once

// Compile-time values turned into the 32-bit words that a node write stores.
// Every conversion is defined for every double: values beyond the target's
// range saturate, so that a program with an unsuitable constant still
// compiles to a predictable write after its warning.

#include <cstdint>

namespace velora {

struct NodeWords {
    std::int32_t low;
    std::int32_t high;
};

// Bits 0 to 31, then 32 to 63.
NodeWords splitWords(std::int64_t value);

// Truncated toward zero and clamped to the signed 64-bit range; NaN gives 0.
std::int64_t saturatingInt64(double value);

// A whole number from 0 to 2^31 - 1, the range that a soft write of a 64-bit
// node passes on unchanged.
bool fitsSoftLong(double value);
// A whole number in the signed 64-bit range.
bool fitsLong(double value);

// The nearest single-precision value; finite values beyond its range become
// the largest finite value of their sign. Infinities and NaN stay what they are.
float saturatingFloat(double value);
// The bit pattern of saturatingFloat (1.0 gives 0x3F800000).
std::int32_t singlePrecisionBits(double value);
// The IEEE 754 bits of the double (1.0 gives low 0, high 0x3FF00000).
NodeWords doublePrecisionWords(double value);

}  // namespace velora
