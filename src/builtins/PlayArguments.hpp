#pragma once

#include "builtins/CustomFunctionsException.hpp"
#include "builtins/WaveAssignment.hpp"
#include "frontend/EvalResultValue.hpp"
#include "support/Reporter.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velora {

class WaveformFront;
class WavetableFront;
struct AWGCompilerConfig;

// The wave part of a play built-in's arguments, read into one list of wave
// assignments per device of the channel grouping.
//
// The wave part is either unnumbered, `playWave(w1, w2)`: every argument is a
// wave and the waves take the channels 1, 2, ... in order, a wave of n
// channels taking n of them; or numbered, `playWave(1, w1, 2, 3, w2)`: groups
// of channel numbers, each followed by the one-channel wave they play.
// Channels are numbered over all devices of the group; channel c belongs to
// device (c - 1) / channelsPerDevice.
//
// The call's shape has been checked (checkPlayShape, ShapeCheck.hpp), so
// the kinds of the arguments are what a play takes: the refusals here are
// about values. They are CustomFunctionsValueException carrying the position
// of the argument at fault in the list given to parseWaves (0-based), or
// CustomFunctionsException where no argument is.
class PlayArguments {
public:
    // `aux`: the channels are the aux channels of a device.
    PlayArguments(const AWGCompilerConfig& config, std::shared_ptr<WavetableFront> wavetable,
                  Reporter warning, std::string functionName, bool aux);

    // Fills the device lists from the wave part and returns the wave end: the
    // position just past the last string or wave argument, or the end of the
    // list when there is none. What follows it is the tail (rate and the
    // like), read by the built-in.
    std::size_t parseWaves(const std::vector<EvalResultValue>& arguments);

    // The longest wave named for any device, in samples per channel; 0 when
    // none is named. Only for a call without parameter arguments.
    int32_t maxWaveLength() const;

    // The named wave of the program's wave table, its samples read when it
    // comes from a CSV file.
    std::shared_ptr<WaveformFront> getWaveform(const std::string& name, std::size_t position) const;

    // Some wave or channel number of the wave part is an unbound parameter's
    // (or made from one): its channels, wave and length are the binding
    // call's, so nothing made from the waves can be made yet. The lists hold
    // what is bound; an unbound wave takes one channel in the unnumbered
    // form, an unbound channel number none.
    bool waitsForWaves() const { return waitsForWaves_; }

    int16_t channelsPerDevice() const { return channelsPerDevice_; }
    int16_t totalChannels() const { return totalChannels_; }
    // Index = device.
    const std::vector<std::vector<WaveAssignment>>& deviceLists() const { return deviceLists_; }

private:
    std::size_t parseNumbered(std::size_t first, std::size_t end);
    std::size_t parseUnnumbered(std::size_t first, std::size_t end);
    bool assignChannel(int64_t channel, const EvalResultValue& argument);
    // Whether the argument at `position` of the list being parsed is
    // unbound, which makes the call wait for its waves.
    bool isUnboundAt(std::size_t position);
    // What decides a refusal about the arguments from `first` up to `end`
    // that holds whatever their unbound values are: the bound ones and the
    // call as written.
    ArgumentSet boundIn(std::size_t first, std::size_t end) const;

    std::shared_ptr<WavetableFront> wavetable_;
    Reporter warning_;
    std::string functionName_;
    int16_t channelsPerDevice_;
    int16_t totalChannels_;
    std::vector<std::vector<WaveAssignment>> deviceLists_;
    // The list being parsed, during parseWaves only.
    const std::vector<EvalResultValue>* arguments_ = nullptr;
    bool waitsForWaves_ = false;
};

// The smallest rate a play built-in accepts (a smaller one is a higher sample
// rate) and the message that refuses a smaller one.
struct RateFloor {
    int32_t lowest;
    std::string message;
};

// The rate of a play call: the one argument after the waves, if any; -1
// (normal play) or 5 (aux play) when none is given. A rate below `floor`,
// where one is given, is refused.
int32_t parseTrailingRate(const std::vector<EvalResultValue>& arguments, std::size_t waveEnd, bool aux,
                          const RateFloor* floor = nullptr);

// A rate argument at `position`, a const or cvar; aux play counts its rates
// from 2. A value beyond 32 bits below `floor`, or an aux rate that counting
// from 2 takes beyond 32 bits, is refused with the floor's message at that
// argument.
int32_t rateFromArgument(const EvalResultValue& argument, bool aux, std::size_t position = 0,
                         const RateFloor* floor = nullptr);

// Just past the last string or wave of the arguments from `first` up to
// `end`: the end of a play's wave part, or `end` when none names a wave.
std::size_t playWaveEnd(std::span<const EvalResultValue> arguments, std::size_t first, std::size_t end);

// The device plays nothing on its first channel and a one-channel wave on
// its second: at least two waves, the first with an empty name.
bool isFirstChannelEmpty(const std::vector<EvalResultValue>& waves);

// The name of a wave argument: the text of a string, the wave a wave
// variable holds.
std::string nameOf(const EvalResultValue& argument);

// No channel of a play suppressed: 14 bits, 7 per entry of a device's list.
constexpr uint32_t kAllChannelsSuppressed = 0x3FFF;

// The suppress mask of a device's play with the bit of every channel that an
// entry with a wave plays cleared: bit (c - 1) + 7 j for channel c of entry j.
uint32_t playSuppressMask(const std::vector<WaveAssignment>& entries);

// The waves of a device's entries, the const fillers left out.
std::vector<EvalResultValue> playedWavesOf(const std::vector<WaveAssignment>& entries);

// The identity through which a device reaches `played`, the wave it plays
// for `waves` (a device's waves without fillers): that of the one named wave
// value when the device plays it as it is; none for a wave made of the values
// and without a wave.
std::optional<uint32_t> playedIdentity(const std::vector<EvalResultValue>& waves,
                                       const std::shared_ptr<WaveformFront>& played);

}  // namespace velora
