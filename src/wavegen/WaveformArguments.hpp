#pragma once

#include "frontend/Value.hpp"
#include "image/Signal.hpp"
#include "support/CancelScope.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace velora {

class WaveformGenerator;

// The arguments of one waveform-function call, read with the generator's
// argument helpers. Positions count from 1; messages name an argument by
// its position and name, "2 (amplitude)".
class WaveformArguments {
public:
    WaveformArguments(const WaveformGenerator& generator, std::string function, const std::vector<Value>& args);

    std::size_t size() const { return args_.size(); }
    const std::string& function() const { return function_; }

    // Message 91 (function, `shortest`, count given) unless the count is one
    // of `accepted`.
    void expectCount(std::initializer_list<std::size_t> accepted, std::size_t shortest) const;

    // A sample count that must fit into the image (see getLengthArg).
    int32_t length(int position, const char* name = "length") const;
    int32_t count(int position, const char* name) const;
    int32_t integer(int position, const char* name) const;
    double real(int position, const char* name) const;
    double amplitude(int position, const char* name = "amplitude") const;

    static std::string describe(int position, const std::string& name);

private:
    const Value& at(int position) const { return args_[static_cast<std::size_t>(position - 1)]; }

    const WaveformGenerator& generator_;
    std::string function_;
    const std::vector<Value>& args_;
};

// One channel of n samples, sample i = sample(i), markers 0: what appending
// each sample with marker 0 to a signal made from the length gives.
template <typename SampleAt>
Signal sampledSignal(int32_t n, SampleAt sample)
{
    std::vector<double> data;
    data.reserve(static_cast<std::size_t>(n));
    forEachCancellablePiece(static_cast<std::size_t>(n), [&](std::size_t begin, std::size_t end) {
        for (auto i = static_cast<int32_t>(begin); i < static_cast<int32_t>(end); ++i) {
            data.push_back(sample(i));
        }
    });
    return Signal(std::move(data), 1u);
}

}  // namespace velora
