#pragma once

#include "asm/EvalResultsHandle.hpp"
#include "frontend/CallShape.hpp"
#include "frontend/Value.hpp"
#include "image/Signal.hpp"
#include "support/Reporter.hpp"
#include "wavegen/WaveformGeneratorException.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velora {

class CancelCallback;
class WavetableFront;
class WaveformFront;

// The waveform functions of the language and the single entry through which
// they are called. A call runs the named function on the argument values
// and stores the Signal it returns as a new generated wave of the wave
// table, unless an earlier call with equal arguments made that wave already.
//
// A waveform function checks its argument count, reads its arguments in
// order with the argument helpers below, and returns the finished Signal; it
// reports refusals by throwing and warnings through the warning callback,
// and never names or stores the wave itself.
class WaveformGenerator {
public:
    using GeneratorFunction = std::function<Signal(const std::vector<Value>&)>;

    WaveformGenerator(std::shared_ptr<WavetableFront> wavetableFront, const Reporter& warning);
    ~WaveformGenerator();
    WaveformGenerator(const WaveformGenerator&) = delete;
    WaveformGenerator& operator=(const WaveformGenerator&) = delete;

    // Runs the named function, or reuses the wave an equal earlier call made.
    // Throws WaveformGeneratorValueException (msg::kUnknownFunction, argument 0) for a
    // name that is no waveform function.
    std::shared_ptr<WaveformFront> call(const std::string& name, const std::vector<Value>& arguments);

    // The reuse step of call, for callers that bring a function of their own
    // under a name of their choice. A function that throws leaves the wave
    // table untouched.
    std::shared_ptr<WaveformFront> callCached(const std::string& name, const std::vector<Value>& arguments,
                                              GeneratorFunction function);

    // The wave of call as the value of an expression: {wave, none, its name}.
    EvalResultsHandle eval(const std::string& name, const std::vector<Value>& arguments);

    // A registered waveform function or a deprecated alias of one.
    bool isFunction(const std::string& name) const;
    // What call throws for a name that is no waveform function.
    void checkFunction(const std::string& name) const;
    // The warning a deprecated name gets before its function runs, or waits
    // for the values of a call that binds its arguments.
    void warnIfDeprecated(const std::string& name) const;
    // The counts and kinds of arguments a registered function takes
    // (WaveformRegistry.cpp); empty for any other name.
    static CallShape shapeOf(std::string_view name);

    // Makes sure the wave of zeros(length) exists and is loaded.
    void addZeros(int32_t length);

    // The registered names in the order of registration.
    const std::vector<std::string>& functionNames() const;

    // Samples of one channel take two bytes in the image; a wave whose
    // samples could never fit into the largest image the target accepts is
    // refused before its samples are allocated. No limit until one is set.
    void setImageSizeLimit(uint64_t bytes) { imageSizeLimit_ = bytes; }

    void setCancelCallback(std::weak_ptr<CancelCallback> callback) { cancel_ = std::move(callback); }

    // Argument helpers of the waveform functions. `description` names the
    // argument in messages ("2 (amplitude)"), `function` the caller.
    double getDoubleArg(const Value& arg, const std::string& description, const std::string& function) const;
    // As getDoubleArg; warns (msg::kAmplitudeLimited) when the value is above 1.0 in magnitude.
    double getAmplitudeArg(const Value& arg, const std::string& description, const std::string& function) const;
    int32_t getIntArg(const Value& arg, const std::string& description, int64_t number,
                      const std::string& function) const;
    int32_t getNonNegativeIntArg(const Value& arg, const std::string& description, int64_t number,
                                 const std::string& function) const;
    std::shared_ptr<WaveformFront> getWaveArg(const Value& arg, const std::string& description, int64_t number,
                                              const std::string& function) const;
    // The wave a wave argument names (getWaveArg after its type check):
    // msg::kUnknownWaveformInOperation when no wave has the name,
    // msg::kUninitializedWaveform when the wave was declared but never given
    // samples; a file wave is read.
    std::shared_ptr<WaveformFront> resolveWave(const std::string& name, int64_t number,
                                               const std::string& function) const;
    // Refuses a result of more samples than a wave can hold (32 bits) or the
    // image can take, before its samples are allocated.
    void checkResultSize(const std::string& function, uint64_t channels, uint64_t frames) const;

    // A sample count: getNonNegativeIntArg, then refused when that many
    // samples could not fit into the image.
    int32_t getLengthArg(const Value& arg, const std::string& description, int64_t number,
                         const std::string& function) const;

    void warn(const std::string& text) const;

    // grow makes a wave exactly `length` frames long (wave, length);
    // interleaveWaves puts the channels of its waves side by side (waves...,
    // optional minimum length); interleave, the language's function, does
    // the same and reads the result as one channel.
    Signal grow(const std::vector<Value>& args);
    Signal interleaveWaves(const std::vector<Value>& args);
    Signal interleave(const std::vector<Value>& args);
    // The play built-ins run grow and this through callCached under names of
    // their own: the waves of one play side by side, folded into one channel
    // when `toOne`. Unlike interleaveWaves, a wave without a channel (an
    // empty cut) keeps the channel the play gave it, filled with zeros like
    // any shorter wave.
    Signal interleavePlayed(const std::vector<Value>& args, bool toOne);

private:
    // interleaveWaves; `emptyKeepsChannel` gives a wave without a channel
    // one channel of zeros.
    Signal interleaveChannels(const std::vector<Value>& args, bool emptyKeepsChannel);
    static Signal foldToOneChannel(Signal waves);

    // The wave table lets go of samples nobody reads and asks for them
    // again through these: a registered function gives the same samples for
    // the same arguments unless it draws from the compile's random engine.
    bool isReproducible(const WaveformFront& wave) const;
    Signal regenerate(const WaveformFront& wave);

    using Member = Signal (WaveformGenerator::*)(const std::vector<Value>&);
    struct Registration {
        const char* name;
        Member member;
        CallShape shape;
    };
    static const std::vector<Registration>& registry();
    // The row of a registered name, or null. Built once per process and
    // shared read-only by every compile and thread, as are the names.
    static const Registration* findRegistration(std::string_view name);

    // Basic and periodic waveforms.
    Signal zeros(const std::vector<Value>& args);
    Signal ones(const std::vector<Value>& args);
    Signal rect(const std::vector<Value>& args);
    Signal ramp(const std::vector<Value>& args);
    Signal sine(const std::vector<Value>& args);
    Signal cosine(const std::vector<Value>& args);
    Signal sawtooth(const std::vector<Value>& args);
    Signal triangle(const std::vector<Value>& args);
    Signal sinc(const std::vector<Value>& args);
    Signal chirp(const std::vector<Value>& args);
    Signal vect(const std::vector<Value>& args);
    Signal constant(const std::string& function, const std::vector<Value>& args, double value);
    Signal sinusoid(const std::string& function, const std::vector<Value>& args, bool isCosine);
    Signal periodicShape(const std::string& function, const std::vector<Value>& args, double shape);

    // Marker and placeholder waves.
    Signal marker(const std::vector<Value>& args);
    Signal mask(const std::vector<Value>& args);
    Signal placeholder(const std::vector<Value>& args);
    Signal markerWave(const std::vector<Value>& args, bool asMask);

    // Window and pulse waveforms.
    Signal gauss(const std::vector<Value>& args);
    Signal drag(const std::vector<Value>& args);
    Signal blackman(const std::vector<Value>& args);
    Signal hamming(const std::vector<Value>& args);
    Signal hann(const std::vector<Value>& args);
    Signal rrc(const std::vector<Value>& args);

    // Random and LFSR waveforms.
    Signal rand(const std::vector<Value>& args);
    Signal randomGauss(const std::vector<Value>& args);
    Signal randomUniform(const std::vector<Value>& args);
    Signal lfsrGaloisMarker(const std::vector<Value>& args);

    // Wave arithmetic.
    Signal add(const std::vector<Value>& args);
    Signal multiply(const std::vector<Value>& args);
    Signal scale(const std::vector<Value>& args);
    Signal join(const std::vector<Value>& args);
    Signal cut(const std::vector<Value>& args);
    Signal flip(const std::vector<Value>& args);
    Signal circshift(const std::vector<Value>& args);
    static Signal interpolateFrames(int32_t frames, const std::vector<double>& previous,
                                    const std::vector<uint8_t>& previousMarker, const std::vector<double>& next,
                                    const std::vector<uint8_t>& nextMarker);
    static Signal reverseSignal(const Signal& signal);

    // Filter.
    Signal filter(const std::vector<Value>& args);

    std::shared_ptr<WavetableFront> wavetableFront_;
    Reporter warning_;
    std::weak_ptr<CancelCallback> cancel_;
    uint64_t imageSizeLimit_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace velora
