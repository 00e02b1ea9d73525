#pragma once

#include <cstdint>
#include <random>

namespace velora {

// The canonical numbers in [0, 1] of the random waveform functions, made
// from raw engine outputs by fixed formulas: the standard library's
// distributions differ between library versions, these never do. Rounding
// can give exactly 1.0.
inline double canonical(std::mt19937_64& engine)
{
    return static_cast<double>(engine()) * 0x1p-64;
}

// Two 32-bit outputs, the first as the low word.
inline double canonical(std::mt19937& engine)
{
    const double low = static_cast<double>(engine());
    const double high = static_cast<double>(engine());
    return (low + high * 4294967296.0) / 18446744073709551616.0;
}

// Normal deviates by the polar method, two per accepted pair of canonical
// numbers; the second is kept for the next draw.
class PolarNormalSource {
public:
    // `canonicalNumber` draws the next canonical number.
    template <typename Canonical>
    double next(Canonical&& canonicalNumber)
    {
        if (hasCached_) {
            hasCached_ = false;
            return cached_;
        }
        double u1 = 0.0;
        double u2 = 0.0;
        double s = 0.0;
        do {
            u1 = 2.0 * canonicalNumber() - 1.0;
            u2 = 2.0 * canonicalNumber() - 1.0;
            s = u2 * u2 + u1 * u1;
        } while (!(s < 1.0) || u1 == 0.0 || u2 == 0.0);
        return finish(u1, u2, s);
    }

private:
    double finish(double u1, double u2, double s);

    bool hasCached_ = false;
    double cached_ = 0.0;
};

}  // namespace velora
