// Waves without sample values of their own: silent waves that carry marker
// bits, and placeholders that only reserve wave memory.

#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformArguments.hpp"
#include "wavegen/WaveformGenerator.hpp"

namespace velora {

Signal WaveformGenerator::marker(const std::vector<Value>& args)
{
    return markerWave(args, false);
}

Signal WaveformGenerator::mask(const std::vector<Value>& args)
{
    return markerWave(args, true);
}

// mask is the deprecated name of marker and keeps its own argument names.
Signal WaveformGenerator::markerWave(const std::vector<Value>& args, bool asMask)
{
    const WaveformArguments in(*this, asMask ? "mask" : "marker", args);
    in.expectCount({2}, 2);
    const int32_t n = in.length(1, asMask ? "length" : "samples");
    int32_t value = in.count(2, asMask ? "mask" : "markerValue");
    // Only the two marker lines exist.
    if (value > 3) {
        warn(ErrorMessages::format(msg::kMarkerValueCapped, value, value & 3, in.function()));
        value &= 3;
    }
    const auto bits = static_cast<uint8_t>(value);
    return Signal(filledCancellable(static_cast<std::size_t>(n), 0.0), filledCancellable(static_cast<std::size_t>(n), bits),
                  std::vector<uint8_t>{bits});
}

Signal WaveformGenerator::placeholder(const std::vector<Value>& args)
{
    const WaveformArguments in(*this, "placeholder", args);
    if (args.empty() || args.size() > 3) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kWaveformFunctionArgumentCount, "placeholder", "1 to 3", args.size()));
    }
    const int32_t n = in.length(1, "samples");
    uint8_t bits = 0;
    if (args.size() >= 2 && in.integer(2, "marker0") != 0) {
        bits |= 1;
    }
    if (args.size() >= 3 && in.integer(3, "marker1") != 0) {
        bits |= 2;
    }
    return Signal(static_cast<std::size_t>(n), std::vector<uint8_t>{bits}, ReserveOnly{});
}

}  // namespace velora
