// filter(b, a, x): x through the recursive filter with the numerator
// coefficients b and the denominator coefficients a, starting from rest.

#include "image/WaveformFront.hpp"
#include "support/CancelCallback.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <algorithm>

namespace velora {

namespace {

// A long filter asks the host whether to go on every this many outputs.
constexpr std::size_t kCancelPollInterval = 4096;

const Signal& samplesOf(const std::shared_ptr<WaveformFront>& wave)
{
    wave->signal.resizeToLength();
    return wave->signal;
}

}  // namespace

Signal WaveformGenerator::filter(const std::vector<Value>& args)
{
    if (args.size() < 3) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kWaveformFunctionArgumentCount, "filter", 3, args.size()));
    }
    const Signal& b = samplesOf(getWaveArg(args[0], "1 (b)", 1, "filter"));
    const Signal& a = samplesOf(getWaveArg(args[1], "2 (a)", 2, "filter"));
    const Signal& x = samplesOf(getWaveArg(args[2], "3 (x)", 3, "filter"));
    if (a.data.empty()) {
        throw WaveformGeneratorValueException("wave a needs at least one sample", 0);
    }
    if (a.data[0] == 0.0) {
        throw WaveformGeneratorValueException("first element of wave a can't be zero", 0);
    }
    if (b.data.empty()) {
        throw WaveformGeneratorValueException("wave b needs at least one sample", 0);
    }
    if (x.channels != 1) {
        throw WaveformGeneratorValueException("the filter function just supports one channel waveforms", 0);
    }
    if (x.length == 0) {
        return x;
    }

    // a[0] y[i] = sum b[j] x[i-j] - sum a[j] y[i-j], the feedback terms first,
    // then the feed-forward terms, each by rising j, then one division.
    const std::shared_ptr<CancelCallback> cancel = cancel_.lock();
    const std::size_t n = x.data.size();
    std::vector<double> y = filledCancellable(n, 0.0);
    // Each output costs as many steps as there are coefficients.
    const std::size_t taps = a.data.size() + b.data.size();
    const std::size_t outputsPerCancelCheck = std::max<std::size_t>(1, kCancelPiece / taps);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % outputsPerCancelCheck == 0) {
            stopIfCancelled();
        }
        if (cancel && i % kCancelPollInterval == 0 && cancel->poll()) {
            y.resize(i);
            break;
        }
        double sum = 0.0;
        const std::size_t feedback = std::min(a.data.size() - 1, i);
        for (std::size_t j = 1; j <= feedback; ++j) {
            sum = sum - a.data[j] * y[i - j];
        }
        const std::size_t feedForward = std::min(b.data.size() - 1, i);
        for (std::size_t j = 0; j <= feedForward; ++j) {
            sum = b.data[j] * x.data[i - j] + sum;
        }
        y[i] = sum / a.data[0];
    }
    return Signal(std::move(y), 1u);
}

}  // namespace velora
