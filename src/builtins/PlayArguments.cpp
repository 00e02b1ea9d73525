/*
 * Turns the arguments of a play built-in into one list of wave assignments per device. parseWaves
 * points arguments_ at the call's arguments only while it runs, because isUnboundAt and boundIn
 * read through that pointer. It hands the wave part to parseNumbered or parseUnnumbered, which
 * fill deviceLists_, and then checks the channel count. maxWaveLength reads those lists
 * afterwards. The free functions find where the waves end, read a trailing rate and derive the
 * suppress mask and the played identity from a device's list.
 */
#include "builtins/PlayArguments.hpp"

#include "builtins/BuiltinArguments.hpp"
#include "builtins/CustomFunctionsException.hpp"
#include "image/WaveformFront.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace velora {

namespace {

// A refusal at `position`, decided by that argument unless the refusal
// names the arguments that decide it.
[[noreturn]] void refuseArgument(std::string message, std::size_t position)
{
    // The position is widened to int64_t for the exception; no set of deciding arguments is passed
    // here.
    throw CustomFunctionsValueException(std::move(message), static_cast<int64_t>(position));
}

[[noreturn]] void refuseArgument(std::string message, std::size_t position, ArgumentSet decidedBy)
{
    throw CustomFunctionsValueException(std::move(message), static_cast<int64_t>(position), decidedBy);
}

}  // namespace

// Callers treat an empty result as a channel left without a wave, and skip it.
std::string nameOf(const EvalResultValue& argument)
{
    return argument.value.toString();
}

// totalChannels_ spans all devices: a grouping of 2 with 4 channels per device gives 8. A negative
// grouping yields no device lists at all.
PlayArguments::PlayArguments(const AWGCompilerConfig& config, std::shared_ptr<WavetableFront> wavetable,
                             Reporter warning, std::string functionName, bool aux)
    : wavetable_(std::move(wavetable)),
      warning_(std::move(warning)),
      functionName_(std::move(functionName)),
      channelsPerDevice_(static_cast<int16_t>(aux ? config.auxPlayChannels : config.playChannels)),
      totalChannels_(static_cast<int16_t>(config.channelGrouping * channelsPerDevice_)),
      deviceLists_(static_cast<std::size_t>(std::max(config.channelGrouping, 0)))
{
}

std::size_t PlayArguments::parseWaves(const std::vector<EvalResultValue>& arguments)
{
    // Only arguments up to waveEnd are parsed here; whatever follows them, such as a rate, is the
    // caller's to read.
    const std::size_t waveEnd = playWaveEnd(arguments, 0, arguments.size());

    arguments_ = &arguments;
    const std::size_t count =
        builtins::namesWave(arguments.front()) ? parseUnnumbered(0, waveEnd) : parseNumbered(0, waveEnd);
    // The limit is clamped at 0, so a negative totalChannels_ refuses any non-zero count. The
    // refusal is decided by the bound arguments of the wave part.
    if (count > static_cast<std::size_t>(std::max<int16_t>(totalChannels_, 0))) {
        // An unbound channel number or wave only adds to the count.
        refuseArgument(ErrorMessages::format(msg::kTooManyChannels, functionName_, totalChannels_, count), 0,
                       boundIn(0, waveEnd));
    }
    arguments_ = nullptr;
    return waveEnd;
}

bool PlayArguments::isUnboundAt(std::size_t position)
{
    // Being unbound is also recorded in waitsForWaves_, which stays set once any unbound channel
    // or wave has been seen.
    if (!isUnbound((*arguments_)[position].valueKind)) {
        return false;
    }
    waitsForWaves_ = true;
    return true;
}

ArgumentSet PlayArguments::boundIn(std::size_t first, std::size_t end) const
{
    // Unbound positions are left out of the set, since their values cannot decide the refusal.
    ArgumentSet decidedBy = ArgumentSet::asWritten();
    for (std::size_t p = first; p < end; ++p) {
        if (!isUnbound((*arguments_)[p].valueKind)) {
            decidedBy = decidedBy.with(static_cast<int64_t>(p));
        }
    }
    return decidedBy;
}

// Each group is a run of const channel numbers closed by one wave. Count grows by one for each
// device a group touches: with 4 channels per device, (1, 2, 5, w) puts local channels {1, 2} on
// device 0 and {1} on device 1, counting 2.
std::size_t PlayArguments::parseNumbered(std::size_t first, std::size_t end)
{
    const std::vector<EvalResultValue>& arguments = *arguments_;
    std::size_t count = 0;
    std::size_t p = first;
    while (p < end) {
        // Devices in the order the group first names them, with their
        // local channels; and the channels named, to refuse a repetition.
        std::vector<std::pair<std::size_t, std::vector<int32_t>>> devices;
        std::vector<std::pair<int32_t, std::size_t>> named;
        // The shape ends every group in its wave.
        while (p + 1 < end && arguments[p].varType == VarType::eCONST) {
            if (isUnboundAt(p)) {
                // A channel the call that binds it names.
                ++p;
                continue;
            }
            const Value& channel = arguments[p].value;
            const auto converted = convertedInt(channel);
            if (!converted) {
                // Beyond 32 bits: no channel either.
                refuseArgument(ErrorMessages::format(msg::kInvalidPlayChannel, channel.toDouble(), totalChannels_),
                               p);
            }
            const int32_t d = *converted;
            if (d < 1 || d > totalChannels_) {
                refuseArgument(ErrorMessages::format(msg::kInvalidPlayChannel, d, totalChannels_), p);
            }
            const auto earlier =
                std::find_if(named.begin(), named.end(), [d](const auto& channel) { return channel.first == d; });
            // Repetitions are detected only within the group, and the refusal names both
            // positions.
            if (earlier != named.end()) {
                refuseArgument(ErrorMessages::format(msg::kChannelDefinedTwice, d), p,
                               ArgumentSet::of(static_cast<int64_t>(earlier->second)).with(static_cast<int64_t>(p)));
            }
            named.emplace_back(d, p);
            // Channel 6 with 4 channels per device gives device index 1 and local channel 2.
            const auto device = static_cast<std::size_t>((d - 1) / channelsPerDevice_);
            auto it = std::find_if(devices.begin(), devices.end(),
                                   [device](const auto& entry) { return entry.first == device; });
            if (it == devices.end()) {
                devices.emplace_back(device, std::vector<int32_t>());
                it = devices.end() - 1;
            }
            it->second.push_back((d - 1) % channelsPerDevice_ + 1);
            ++p;
        }

        // The group's wave; a cvar that starts a group names a wave, and an
        // empty name leaves the group's channels without one.
        const EvalResultValue& wave = arguments[p];
        const std::string name = nameOf(wave);
        // An unbound wave or an empty name skips the lookup. In numbered form a wave may have only
        // one channel.
        if (!isUnboundAt(p) && !name.empty()) {
            const auto w = getWaveform(name, p);
            if (w->getChannels() > 1) {
                refuseArgument(ErrorMessages::format(msg::kWrongChannelCount, name, 1, w->getChannels()), p);
            }
        }
        for (auto& [device, channels] : devices) {
            // Each device that received channels gets one entry carrying the group's wave.
            if (device < deviceLists_.size()) {
                deviceLists_[device].push_back({wave, std::move(channels)});
                ++count;
            }
        }
        ++p;
    }
    return count;
}

// Channels are handed out in order across all devices, and each extra channel of a multi-channel
// wave is taken by a filler. With 4 channels, a 2-channel w1 followed by w2 puts w1 on 1, a filler
// on 2 and w2 on 3, returning 3.
std::size_t PlayArguments::parseUnnumbered(std::size_t first, std::size_t end)
{
    const std::vector<EvalResultValue>& arguments = *arguments_;
    int64_t next = 0;  // the next free channel, from 0 over all devices
    for (std::size_t p = first; p < end; ++p) {
        // Where the channels run out depends on the channels of the waves
        // before this one. An unbound wave takes one channel at least, so
        // that where they run out with one, they run out whatever it is.
        if (!assignChannel(next, arguments[p])) {
            // next is 0-based, so the message shows next + 1, the channel number as the program
            // counts it.
            refuseArgument(ErrorMessages::format(msg::kInvalidPlayChannel, next + 1, totalChannels_), p,
                           boundIn(first, p + 1));
        }
        ++next;
        if (isUnboundAt(p)) {
            continue;
        }
        const auto w = getWaveform(nameOf(arguments[p]), p);
        // The loop starts at 1 because assignChannel has already placed the wave's first channel.
        for (uint16_t channel = 1; channel < w->getChannels(); ++channel) {
            if (next >= totalChannels_) {
                refuseArgument(ErrorMessages::format(msg::kInvalidPlayChannel, next + 1, totalChannels_), p,
                               boundIn(first, p + 1));
            }
            deviceLists_[static_cast<std::size_t>(next / channelsPerDevice_)].push_back(
                WaveAssignment::makeFiller(static_cast<int32_t>(next % channelsPerDevice_) + 1));
            ++next;
        }
    }
    return static_cast<std::size_t>(next);
}

bool PlayArguments::assignChannel(int64_t channel, const EvalResultValue& argument)
{
    // A false return means the 0-based channel lies past the last one; nothing is added to any
    // list then.
    if (channel >= totalChannels_) {
        return false;
    }
    deviceLists_[static_cast<std::size_t>(channel / channelsPerDevice_)].push_back(
        {argument, {static_cast<int32_t>(channel % channelsPerDevice_) + 1}});
    return true;
}

std::shared_ptr<WaveformFront> PlayArguments::getWaveform(const std::string& name, std::size_t position) const
{
    // A missing wave is refused at the position, and a duplicate name warns only if a reporter was
    // given. Load failures are turned into refusals of the same argument.
    std::shared_ptr<WaveformFront> wave = wavetable_->getWaveform(name);
    if (!wave) {
        refuseArgument(ErrorMessages::format(msg::kWaveformDoesNotExist, name), position);
    }
    if (wave->duplicateName && warning_) {
        warning_(ErrorMessages::format(msg::kWaveNotUnique, name, wave->fileName ? wave->fileName->name : ""));
    }
    try {
        wavetable_->loadWaveformFile(wave);
    } catch (const WavetableException& e) {
        refuseArgument(e.what(), position);
    }
    return wave;
}

// Fillers and empty names are skipped, and every other wave is looked up again by name. Its
// refusals use an empty ArgumentSet rather than one argument.
int32_t PlayArguments::maxWaveLength() const
{
    int32_t longest = 0;
    for (const std::vector<WaveAssignment>& list : deviceLists_) {
        for (const WaveAssignment& entry : list) {
            if (entry.isFiller()) {
                continue;
            }
            const std::string name = nameOf(entry.wave);
            if (name.empty()) {
                continue;
            }
            const std::shared_ptr<WaveformFront> wave = wavetable_->getWaveform(name);
            // About one of the waves, all of them deciding which.
            if (!wave) {
                refuseArgument(ErrorMessages::format(msg::kNoWaveformNamed, name), 0, ArgumentSet());
            }
            if (!wave->isDefined()) {
                refuseArgument(ErrorMessages::text(msg::kUninitializedWaveform), 0, ArgumentSet());
            }
            longest = std::max(longest, static_cast<int32_t>(wave->signal.length));
        }
    }
    return longest;
}

int32_t parseTrailingRate(const std::vector<EvalResultValue>& arguments, std::size_t waveEnd, bool aux,
                          const RateFloor* floor)
{
    // With no trailing rate the default is -1, or 5 for aux play. Only exactly one trailing
    // argument is read as the rate.
    int32_t rate = aux ? 5 : -1;
    const std::size_t tail = arguments.size() > waveEnd ? arguments.size() - waveEnd : 0;
    if (tail == 1) {
        rate = rateFromArgument(arguments[waveEnd], aux, waveEnd, floor);
    }
    // The floor applies to the default rate too; the call as written is then blamed rather than
    // any argument.
    if (floor && rate < floor->lowest) {
        // Without a rate, the default rate the call as written plays at.
        throw CustomFunctionsException(floor->message, tail == 1 ? ArgumentSet::of(static_cast<int64_t>(waveEnd))
                                                                 : ArgumentSet::asWritten());
    }
    return rate;
}

int32_t rateFromArgument(const EvalResultValue& argument, bool aux, std::size_t position, const RateFloor* floor)
{
    // With a floor, rangedInt checks only the lower side of the range.
    const int32_t given =
        floor ? builtins::rangedInt(argument, static_cast<int64_t>(position), [floor] { return floor->message; },
                                    builtins::RangeSides::BelowOnly)
              : argument.value.toInt();
    if (!aux) {
        return given;
    }
    // Aux play counts its rates from 2.
    const int64_t rate = int64_t{given} - 2;
    if (rate < std::numeric_limits<int32_t>::min()) {
        // Below every floor as well: the number shown would be one the
        // program never wrote.
        if (floor) {
            throw CustomFunctionsValueException(floor->message, static_cast<int64_t>(position));
        }
        throw CustomFunctionsException(ErrorMessages::format(msg::kValueOutOfRange, rate, 32),
                                       ArgumentSet::of(static_cast<int64_t>(position)));
    }
    return static_cast<int32_t>(rate);
}

std::size_t playWaveEnd(std::span<const EvalResultValue> arguments, std::size_t first, std::size_t end)
{
    // Scanning runs backwards to the last argument that names a wave and returns the position just
    // after it.
    for (std::size_t p = end; p > first; --p) {
        if (builtins::namesWave(arguments[p - 1])) {
            return p;
        }
    }
    return end;
}

bool isFirstChannelEmpty(const std::vector<EvalResultValue>& waves)
{
    // Requires at least two waves, so a single empty wave does not count.
    return waves.size() >= 2 && nameOf(waves.front()).empty();
}

uint32_t playSuppressMask(const std::vector<WaveAssignment>& entries)
{
    // Each entry of a device's list owns 7 bits of the mask.
    constexpr uint64_t kBitsPerEntry = 7;
    // Bits start fully suppressed, and each named entry clears one bit per channel. Entry 1 with
    // channel 2 clears bit 1 + 7 = 8, and bits wrap modulo 32.
    uint32_t suppress = kAllChannelsSuppressed;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        if (nameOf(entries[j].wave).empty()) {
            continue;
        }
        for (const int32_t channel : entries[j].channels) {
            const uint64_t bit = static_cast<uint64_t>(channel - 1) + kBitsPerEntry * j;
            suppress &= ~(uint32_t{1} << (bit % 32));
        }
    }
    return suppress;
}

std::vector<EvalResultValue> playedWavesOf(const std::vector<WaveAssignment>& entries)
{
    std::vector<EvalResultValue> waves;
    for (const WaveAssignment& entry : entries) {
        if (!entry.isFiller()) {
            waves.push_back(entry.wave);
        }
    }
    return waves;
}

std::optional<uint32_t> playedIdentity(const std::vector<EvalResultValue>& waves,
                                       const std::shared_ptr<WaveformFront>& played)
{
    // An identity is returned only when exactly one wave has a name and that name matches the
    // played wave.
    if (!played) {
        return std::nullopt;
    }
    // As makeDeviceWave, which skips the empty names of channels left free.
    const EvalResultValue* named = nullptr;
    for (const EvalResultValue& wave : waves) {
        if (nameOf(wave).empty()) {
            continue;
        }
        if (named != nullptr) {
            return std::nullopt;
        }
        named = &wave;
    }
    if (named == nullptr || nameOf(*named) != played->name) {
        return std::nullopt;
    }
    return named->identity;
}

}  // namespace velora
