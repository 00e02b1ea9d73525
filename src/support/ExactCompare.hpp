#pragma once

namespace velora {

// Exact equality of doubles, stated on purpose: false whenever either is NaN,
// true for 0.0 and -0.0.
inline bool isEqual(double a, double b) noexcept
{
    return a == b;
}

}  // namespace velora
