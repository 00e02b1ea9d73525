// Play lengths: the checks of a played wave's length, the alignment of a
// play length, and the wait that stands in for a play.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/SequencerAddresses.hpp"
#include "frontend/Resources.hpp"
#include "image/WaveformFront.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace velora {

namespace {

// Two overloads, so that the message shows the refused value as it was computed: a double from
// scaledQuotient, an integer otherwise.
[[noreturn]] void refuseOutOfRange(double value)
{
    throw CustomFunctionsException(ErrorMessages::format(msg::kValueOutOfRange, value, 32));
}

[[noreturn]] void refuseOutOfRange(int64_t value)
{
    throw CustomFunctionsException(ErrorMessages::format(msg::kValueOutOfRange, value, 32));
}

// Refuses rather than truncates any value outside int32_t.
int32_t checkedInt32(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        refuseOutOfRange(value);
    }
    return static_cast<int32_t>(value);
}

// factor * 2^shift / divisor, truncated toward zero, exact while it fits
// 64 bits; beyond that it cannot fit 32 bits either, and is refused.
int64_t scaledQuotient(int64_t factor, int32_t shift, int64_t divisor)
{
    // Zero fits for any shift, so it skips the overflow test.
    if (factor == 0) {
        return 0;
    }
    const int64_t magnitude = factor < 0 ? -factor : factor;
    // From 62 up, or when factor * 2^shift would pass int64_t, it is refused; e.g. factor 10,
    // shift 3, divisor 4 gives 80 / 4 = 20.
    if (shift >= 62 || magnitude > (std::numeric_limits<int64_t>::max() >> shift)) {
        refuseOutOfRange(std::ldexp(static_cast<double>(factor), shift) / static_cast<double>(divisor));
    }
    return factor * (int64_t{1} << shift) / divisor;
}

}  // namespace

// Gives at most one warning per wave: the short-wave warning takes precedence over alignment; a
// null wave is skipped.
void CustomFunctions::checkWaveformLength(const std::shared_ptr<WaveformFront>& wave, int32_t minimum) const
{
    if (!wave) {
        return;
    }
    const auto n = static_cast<int64_t>(wave->signal.length);
    const int64_t granularity = deviceConstants_->waveGranularity;
    if (n < minimum) {
        warningCallback_(ErrorMessages::format(msg::kWaveBelowMinimalLength, wave->name, n, minimum));
    } else if (granularity > 0 && n % granularity != 0) {
        // Rounds up to the granularity: n 100, granularity 16 gives 112, and the message suggests
        // max(minLengthSamples, 112).
        const int64_t aligned = (n + granularity - 1) / granularity * granularity;
        warningCallback_(ErrorMessages::format(msg::kWaveSizeNotAligned, wave->name, n, granularity,
                                               std::max<int64_t>(wave->minLengthSamples, aligned)));
    }
}

// Rounds n up to the next multiple of the granularity, with a warning; a granularity of 0 or less
// leaves n as it is.
int32_t CustomFunctions::alignPlayLength(int32_t n) const
{
    const auto granularity = static_cast<int64_t>(deviceConstants_->waveGranularity);
    const int64_t remainder = granularity > 0 ? n % granularity : 0;
    if (remainder == 0) {
        return n;
    }
    const int64_t aligned = n + granularity - remainder;
    // Checked before the warning, so a length that overflows is refused without warning.
    const int32_t result = checkedInt32(aligned);
    warningCallback_(ErrorMessages::format(msg::kPlayLengthNotAligned, n, granularity, aligned));
    return result;
}

// Raises a play length below the minimum to the minimum, with a warning.
int32_t CustomFunctions::checkMinPlayLength(int32_t n) const
{
    const int32_t minimum = deviceConstants_->minWaveLength;
    if (n < minimum) {
        warningCallback_(ErrorMessages::format(msg::kPlayLengthBelowMinimum, n, minimum));
        return minimum;
    }
    return n;
}

// A negative rate counts as 0; each rate step doubles the cycles, since the rounded length is
// shifted before the division.
int32_t CustomFunctions::playLengthToCycles(int32_t n, int32_t rate) const
{
    const int32_t shift = rate < 0 ? 0 : rate;
    if (isKindInMask(config_->deviceType, awgmask::kVeska)) {
        // 8 samples a cycle; the wait's own instructions take 3.
        const int64_t cycles = scaledQuotient(int64_t{n} + 7, shift, 8);
        return cycles >= 4 ? checkedInt32(cycles - 3) : 0;
    }
    // Other devices take 4 samples a cycle: n 100 at rate 1 gives 103 * 2 / 4 = 51.
    return checkedInt32(scaledQuotient(int64_t{n} + 3, shift, 4));
}

// Loads the cycle count into a fresh register and writes it to the play-wait address; the scope is
// not used.
EvalResultsHandle CustomFunctions::emitWaitCycles(int32_t cycles,
                                                  const std::shared_ptr<Resources>& /*scope*/) const
{
    auto result = makeEvalResults(VarType::eVOID);
    const AsmRegister reg(Resources::newRegister());
    result->addAsmList(asmCommands_->ADDI(reg, kR0, cycles));
    result->addAsm(asmCommands_->SUSER(reg, seqaddr::kPlayWait));
    return result;
}

}  // namespace velora
