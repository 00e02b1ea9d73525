#pragma once

#include "frontend/EvalResultValue.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velora {

class WaveformFront;
class WavetableFront;
struct AWGCompilerConfig;

// One wave of a play and the channels of its AWG core (device) it plays on.
struct WaveAssignment {
    // The argument as written: a string or wave naming the wave, or a filler
    // (const -1) standing for a further channel of a multi-channel wave.
    EvalResultValue wave;
    // Device-local channel numbers, from 1, in the order given.
    std::vector<std::int32_t> channels;
};

// The free-form argument list of a play built-in read into per-device wave
// lists. Channels are numbered 1 to total over all devices of the group;
// two forms are accepted: unnumbered, playWave(w1, w2), where the waves take
// the channels in order, and numbered, playWave(1, w1, 2, w2) or
// playWave(1, 2, w), where channel numbers precede each one-channel wave.
//
// Refusals are CustomFunctionsException or CustomFunctionsValueException;
// positions in the latter count within the list given to parseWaves.
class PlayArguments {
public:
    using WarningCallback = std::function<void(const std::string&)>;

    // aux: the auxiliary channels of the aux play built-ins instead of the
    // two outputs of an AWG core.
    PlayArguments(const AWGCompilerConfig& config, std::shared_ptr<WavetableFront> wavetable,
                  WarningCallback warning, std::string functionName, bool aux);

    // Reads the waves; returns the wave end, the position just past the last
    // string or wave argument (the list's end when there is none). What
    // follows it is the caller's (a rate, an offset, an index).
    std::size_t parseWaves(const std::vector<EvalResultValue>& arguments);

    // The longest of all named waves in samples per channel; 0 for none.
    // Only for a list without parameters.
    std::int32_t maxWaveLength() const;

    // One list per device of the group, in argument order.
    const std::vector<std::vector<WaveAssignment>>& deviceLists() const { return deviceLists_; }
    // An argument is a parameter of the enclosing user function whose value
    // is not known yet: the built-in then emits nothing.
    bool hasParameter() const { return hasParameter_; }

private:
    std::size_t parseNumbered(const std::vector<EvalResultValue>& arguments, std::size_t first, std::size_t end);
    std::size_t parseUnnumbered(const std::vector<EvalResultValue>& arguments, std::size_t first,
                                std::size_t end);
    // Appends the argument to the channel's device; false for a channel
    // (from 0 over all devices) beyond the group's.
    bool assignChannel(std::int32_t channel, const EvalResultValue& argument);
    std::shared_ptr<WaveformFront> getWaveform(const std::string& name, std::size_t position) const;
    // The name of a wave argument; refused for a value that names nothing.
    std::string waveName(const EvalResultValue& argument, std::size_t position) const;

    std::shared_ptr<WavetableFront> wavetable_;
    WarningCallback warning_;
    std::string functionName_;
    std::int16_t channelsPerDevice_;
    std::int16_t totalChannels_;
    std::vector<std::vector<WaveAssignment>> deviceLists_;
    bool hasParameter_ = false;
};

// The rate index after the waves: the one argument at waveEnd, else -1 (5
// for aux play). Two or more arguments after the waves are refused.
std::int32_t parseTrailingRate(const std::vector<EvalResultValue>& arguments, std::size_t waveEnd,
                               const std::string& functionName, bool aux);
// A rate argument at `position`: a const or cvar; aux play counts from 2 less.
std::int32_t rateFromArgument(const EvalResultValue& argument, std::size_t position,
                              const std::string& functionName, bool aux);
// Two or more waves of which the first names nothing: the play skips the
// device's first channel.
bool isFirstChannelEmpty(const std::vector<EvalResultValue>& waves);

}  // namespace velora
