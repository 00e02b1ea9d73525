/*
 * Turns doubles into the 32-bit words of node writes, checking ranges before every narrowing cast,
 * since converting an out-of-range double to an integer or float is undefined behaviour.
 */
#include "builtins/NodeValueConversions.hpp"

#include <bit>
#include <cmath>
#include <limits>

namespace velora {

namespace {

// 2^63, exact in double; the signed 64-bit range is [-2^63, 2^63).
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

NodeWords splitWords(std::int64_t value)
{
    // Going through uint64 keeps the two's-complement bits: -1 gives low -1 and high -1, and 2^32
    // gives low 0 and high 1.
    const auto bits = static_cast<std::uint64_t>(value);
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))};
}

std::int64_t saturatingInt64(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Infinities fall into these two clamps; -2^63 itself is exact and passes through.
    if (value >= kTwoTo63) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -kTwoTo63) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(std::trunc(value));
}

bool fitsSoftLong(double value)
{
    // NaN fails every comparison, so both fits tests reject it.
    return value >= 0.0 && value <= 2147483647.0 && std::trunc(value) == value;
}

bool fitsLong(double value)
{
    return value >= -kTwoTo63 && value < kTwoTo63 && std::trunc(value) == value;
}

float saturatingFloat(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    if (std::isfinite(value) && std::fabs(value) > largest) {
        return value > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    }
    return static_cast<float>(value);
}

std::int32_t singlePrecisionBits(double value)
{
    return std::bit_cast<std::int32_t>(saturatingFloat(value));
}

NodeWords doublePrecisionWords(double value)
{
    return splitWords(std::bit_cast<std::int64_t>(value));
}

}  // namespace velora
