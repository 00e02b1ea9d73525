// Plays that differ from playWave in what they play or where: a part of a
// wave given by offset and length (indexed play), the four aux channels of a
// core interleaved into one channel (aux play), and the DIO-triggered play.
// Their play node holds the current core's wave alone.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/Node.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/IndexedPlayArguments.hpp"
#include "builtins/PlayArguments.hpp"
#include "frontend/Resources.hpp"
#include "image/WaveformFront.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

namespace velora {

namespace {

// The suppress mask that every aux play uses whenever the current core has waves. No per-channel
// mask is computed for aux plays.
constexpr uint32_t kAuxSuppress = 0x3FC3;
constexpr int32_t kSlowestAuxRate = 5;
// The rate floor of the DIO play. playDIOWave refuses a rate number below 2 with the 450 MHz
// message.
constexpr int32_t kFastestDioRate = 2;
// The DIO play suppresses its channel c through bit 6 + 7 c.
constexpr uint64_t kDioSuppressFirstBit = 6;
constexpr uint64_t kDioSuppressBitsPerChannel = 7;

// Aux play refuses rates above 14 MHz, rate numbers below 5.
RateFloor auxRateFloor(const std::string& functionName)
{
    // The message is formatted with the calling builtin's name, so the error names playAuxWave or
    // playAuxWaveIndexed as the call was written.
    return {kSlowestAuxRate, ErrorMessages::format(msg::kSampleRateAbove14MHz, functionName)};
}

// The values start at 1 and reach playWaveIndexedImpl as a plain int. That one value picks the
// builtin's name, whether the play is aux, and the now flag of the play.
enum IndexedMode { kIndexed = 1, kAuxIndexed = 2, kIndexedNow = 3 };

// Gives the name that PlayArguments and every message of the call use. Any value other than the
// two aux and now modes falls to playWaveIndexed.
const char* indexedName(int mode)
{
    switch (mode) {
    case kAuxIndexed: return "playAuxWaveIndexed";
    case kIndexedNow: return "playWaveIndexedNow";
    default: return "playWaveIndexed";
    }
}

// Starts from all channels suppressed and clears the bit of each channel that any entry plays. A
// channel named in two entries just clears the same bit twice.
uint32_t dioSuppressMask(const std::vector<WaveAssignment>& entries)
{
    uint32_t suppress = kAllChannelsSuppressed;
    for (const WaveAssignment& entry : entries) {
        for (const int32_t channel : entry.channels) {
            // Channel 0 maps to bit 6, channel 1 to 13 and channel 3 to 27. The modulo keeps the
            // shift below 32, so channel 4 (bit 34) lands on bit 2.
            const uint64_t bit = kDioSuppressFirstBit + kDioSuppressBitsPerChannel * static_cast<uint64_t>(channel);
            suppress &= ~(uint32_t{1} << (bit % 32));
        }
    }
    return suppress;
}

// Returns the wave list of core `current`, or null when that index is negative, past the lists or
// holds an empty list. Callers take null as nothing to play on this core, so the wave stays null
// and every channel stays suppressed.
const std::vector<WaveAssignment>* currentEntries(const PlayArguments& playArguments, int32_t current)
{
    const std::vector<std::vector<WaveAssignment>>& lists = playArguments.deviceLists();
    if (current < 0 || static_cast<std::size_t>(current) >= lists.size() ||
        lists[static_cast<std::size_t>(current)].empty()) {
        return nullptr;
    }
    return &lists[static_cast<std::size_t>(current)];
}

}  // namespace

// The offset is at waveEnd, the length at waveEnd + 1 and the optional rate from waveEnd + 2 on,
// so arguments must hold at least waveEnd + 2 values. auxFloor is built every time but passed only
// for aux. It outlives the call that gets its address. For (w1, w2, 100, 64) with waveEnd 2, the
// offset is 100 and the length 64.
IndexedPlayArguments parseIndexedArguments(const std::vector<EvalResultValue>& arguments, std::size_t waveEnd,
                                           const std::string& functionName, bool aux)
{
    const RateFloor auxFloor = auxRateFloor(functionName);
    return {arguments[waveEnd], arguments[waveEnd + 1],
            parseTrailingRate(arguments, waveEnd + 2, aux, aux ? &auxFloor : nullptr)};
}

// playWaveIndexed, playWaveIndexedNow and playAuxWaveIndexed share playWaveIndexedImpl and differ
// only in the mode they pass.
EvalResultsHandle CustomFunctions::playWaveIndexed(const std::vector<EvalResultValue>& arguments,
                                                   std::shared_ptr<Resources> scope)
{
    return playWaveIndexedImpl(arguments, scope, kIndexed);
}

EvalResultsHandle CustomFunctions::playWaveIndexedNow(const std::vector<EvalResultValue>& arguments,
                                                      std::shared_ptr<Resources> scope)
{
    return playWaveIndexedImpl(arguments, scope, kIndexedNow);
}

EvalResultsHandle CustomFunctions::playAuxWaveIndexed(const std::vector<EvalResultValue>& arguments,
                                                      std::shared_ptr<Resources> scope)
{
    return playWaveIndexedImpl(arguments, scope, kAuxIndexed);
}

// Throws every time, naming the configured device type; the arguments are never read.
EvalResultsHandle CustomFunctions::prefetchIndexed(const std::vector<EvalResultValue>& /*arguments*/,
                                                   std::shared_ptr<Resources> /*scope*/)
{
    throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionNotOnDevice, "prefetchIndexed",
                                                         awgDeviceTypeToString(config_->deviceType)));
}

// Builds one slot per aux channel. Channels count from 1 here, so channel c fills slot c - 1, and
// .at throws std::out_of_range for channel 0 or one past the slots. Every entry's wave is checked
// before it is placed. The caller must pass a non-empty list, since entries.front() names the
// length of the zero wave.
std::vector<EvalResultValue> CustomFunctions::auxSlots(const std::vector<WaveAssignment>& entries)
{
    std::vector<EvalResultValue> slots(config_->auxPlayChannels);
    for (const WaveAssignment& entry : entries) {
        wavetableFront_->checkWaveform(nameOf(entry.wave));
        for (const int32_t channel : entry.channels) {
            slots.at(static_cast<std::size_t>(channel - 1)) = entry.wave;
        }
    }
    // With as many entries as slots, no zero wave is generated.
    if (entries.size() == slots.size()) {
        return slots;
    }
    std::shared_ptr<WaveformFront> zeros;
    try {
        // The filler has the first entry's length. With four slots and waves on channels 1 and 3,
        // slots 1 and 3 get this zeros wave. Generator failures are rethrown as
        // CustomFunctionsException with the same text.
        const int32_t length = wavetableFront_->getWaveformLength(nameOf(entries.front().wave));
        zeros = waveformGenerator_->call("zeros", {Value(length)});
    } catch (const WaveformGeneratorValueException& e) {
        throw CustomFunctionsException(e.what());
    } catch (const WaveformGeneratorException& e) {
        throw CustomFunctionsException(e.what());
    }
    for (EvalResultValue& slot : slots) {
        // A slot that no entry set is still eNOTYPE, and only those slots take the zeros wave.
        if (slot.varType == VarType::eNOTYPE) {
            slot = EvalResultValue{VarType::eWAVE, ValueKind::eNONE, Value(zeros->name), AsmRegister(-1)};
        }
    }
    return slots;
}

// Parses the waves and the tail, then ranges the length and a constant offset. It stops early
// while the waves are awaited. Otherwise it builds the current core's wave, checks the part
// against it, puts the offset into a register, and emits a play or a dummy play.
EvalResultsHandle CustomFunctions::playWaveIndexedImpl(const std::vector<EvalResultValue>& arguments,
                                                       const std::shared_ptr<Resources>& scope, int mode)
{
    const std::string name = indexedName(mode);
    const bool aux = mode == kAuxIndexed;
    PlayArguments playArguments(*config_, wavetableFront_, warningCallback_, name, aux);
    const std::size_t waveEnd = playArguments.parseWaves(arguments);
    const IndexedPlayArguments tail = parseIndexedArguments(arguments, waveEnd, name, aux);

    auto result = makeEvalResults(VarType::eVOID);
    // Errors found against the built wave point at the last argument for the length and the one
    // before it for the offset.
    const auto lastArgument = static_cast<int64_t>(arguments.size()) - 1;
    const auto tooLong = [&name] { return ErrorMessages::format(msg::kLengthTooLongForOffset, name); };
    const auto beyondWave = [&name] { return ErrorMessages::format(msg::kOffsetBeyondWaveLength, name); };
    // The length is argument waveEnd + 1, and a negative value is refused at that same position. A
    // zero length only warns and returns an empty result: no play is emitted and the offset is
    // never checked.
    const int32_t length = builtins::rangedInt(tail.length, static_cast<int64_t>(waveEnd) + 1, tooLong);
    if (length < 0) {
        throw CustomFunctionsValueException(tooLong(), static_cast<int64_t>(waveEnd) + 1);
    }
    if (length == 0) {
        warningCallback_(ErrorMessages::format(msg::kZeroPlayLength, name));
        return result;
    }
    // A var offset lives in a register at run time, so its value is not ranged here. Const and
    // cvar offsets are ranged and must not be negative.
    const bool constantOffset = tail.offset.varType != VarType::eVAR;
    const int32_t offset =
        constantOffset ? builtins::rangedInt(tail.offset, static_cast<int64_t>(waveEnd), beyondWave) : 0;
    if (offset < 0) {
        throw CustomFunctionsValueException(beyondWave(), static_cast<int64_t>(waveEnd));
    }
    if (playArguments.waitsForWaves()) {
        // Whether the part lies inside the waves is the binding call's to tell.
        return result;
    }

    // These defaults stand when the current core has no waves: offset register R0, all channels
    // suppressed, no wave.
    AsmRegister offsetRegister = kR0;
    uint32_t suppress = kAllChannelsSuppressed;
    std::shared_ptr<WaveformFront> wave;
    std::vector<EvalResultValue> waves;
    if (const std::vector<WaveAssignment>* entries = currentEntries(playArguments, config_->deviceIndex)) {
        int32_t channels = config_->playChannels;
        if (aux) {
            waves = auxSlots(*entries);
            channels = config_->auxPlayChannels;
            suppress = kAuxSuppress;
        } else {
            waves = playedWavesOf(*entries);
            suppress = playSuppressMask(*entries);
        }
        wave = makeDeviceWave(waves, channels, aux, name, 0, false);
        // Decided by the waves, the length and the offset together.
        const ArgumentSet wavesAndTail = ArgumentSet::range(0, static_cast<int64_t>(waveEnd) + 2);
        const auto waveLength = static_cast<int64_t>(wave->signal.length);
        // The length is checked before the offset kinds split, so a var offset gets this check
        // too. A 1000-sample wave with length 1200 is refused here.
        if (waveLength < length) {
            throw CustomFunctionsValueException(tooLong(), lastArgument, wavesAndTail);
        }
        // The wave is loaded only after its length has passed the check.
        wavetableFront_->loadWaveformFile(wave);
        if (!constantOffset) {
            offsetRegister = tail.offset.reg;
        } else {
            // The sum is taken in 64 bits so it cannot overflow int32. With a 1000-sample wave,
            // offset 900 and length 200 pass the first test but 1100 > 1000 fails the second.
            // Offset 1001 fails the first test. Offset 1000 passes the first and then fails the
            // second, since the length is at least 1.
            if (waveLength < offset) {
                throw CustomFunctionsValueException(beyondWave(), lastArgument - 1, wavesAndTail);
            }
            if (waveLength < static_cast<int64_t>(offset) + length) {
                throw CustomFunctionsValueException(tooLong(), lastArgument, wavesAndTail);
            }
            // A constant offset is loaded into a new register by ADDI from R0. A set-var
            // placeholder on that register is linked in ahead of the play that reads it.
            offsetRegister = AsmRegister(Resources::newRegister());
            result->addAsmList(asmCommands_->ADDI(offsetRegister, kR0, offset));
            const Asm setVar = asmCommands_->placeholderSetVar(offsetRegister);
            result->linkNode(setVar.node);
            result->addAsm(setVar);
        }
    }
    checkWaveformLength(wave, deviceConstants_->minWaveLength);

    // A real play is emitted when the core has a wave or devicePropsFlag is set. Otherwise zeros
    // and wait cycles stand in for the play's duration.
    if (config_->devicePropsFlag || wave) {
        const Asm play = asmCommands_->placeholderPlay({wave}, 0, isFirstChannelEmpty(waves), mode == kIndexedNow,
                                                       false, tail.rate, suppress, aux, offsetRegister, length,
                                                       AsmRegister(-1), 0);
        followIdentity(play.node, 0, wave, playedIdentity(waves, wave), WaveUse::ePlays);
        result->linkNode(play.node);
        result->addAsm(play);
        return result;
    }
    const int32_t cycles = playLengthToCycles(length, tail.rate);
    // With playLengthToCycles giving 10, an aux play waits 4 * 10 + 12 = 52 cycles and a normal
    // one 10 + 3 = 13.
    appendDummyPlay(*result, length, aux ? 4 * cycles + 12 : cycles + 3, scope);
    return result;
}

// Appends zeros of the play's length to the generator, then the dummy play placeholder, then the
// wait instructions for `cycles`. It returns the dummy's node so callers can attach to it.
std::shared_ptr<Node> CustomFunctions::appendDummyPlay(EvalResults& result, int32_t length, int32_t cycles,
                                                       const std::shared_ptr<Resources>& scope)
{
    try {
        waveformGenerator_->addZeros(length);
    } catch (const WaveformGeneratorValueException& e) {
        throw CustomFunctionsException(e.what());
    } catch (const WaveformGeneratorException& e) {
        throw CustomFunctionsException(e.what());
    }
    const Asm dummy = asmCommands_->placeholderDummyPlay();
    result.linkNode(dummy.node);
    result.addAsm(dummy);
    result.takeAsmList(emitWaitCycles(cycles, scope));
    return dummy.node;
}

// The rate follows the waves directly, with no offset or length. The play has offset R0 and length
// 0, and the longest wave's length is used only for the dummy. The dummy waits 4 * cycles, without
// the +12 of the indexed aux play.
EvalResultsHandle CustomFunctions::playAuxWave(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope)
{
    const std::string name = "playAuxWave";
    PlayArguments playArguments(*config_, wavetableFront_, warningCallback_, name, true);
    const std::size_t waveEnd = playArguments.parseWaves(arguments);
    const RateFloor floor = auxRateFloor(name);
    const int32_t rate = parseTrailingRate(arguments, waveEnd, true, &floor);
    auto result = makeEvalResults(VarType::eVOID);
    if (playArguments.waitsForWaves()) {
        return result;
    }
    const int32_t length = playArguments.maxWaveLength();
    uint32_t suppress = kAllChannelsSuppressed;
    std::shared_ptr<WaveformFront> wave;
    std::vector<EvalResultValue> slots;
    if (const std::vector<WaveAssignment>* entries = currentEntries(playArguments, config_->deviceIndex)) {
        slots = auxSlots(*entries);
        wave = makeDeviceWave(slots, config_->auxPlayChannels, true, name, 0, false);
        suppress = kAuxSuppress;
    }
    checkWaveformLength(wave, deviceConstants_->minWaveLength);
    if (config_->devicePropsFlag || wave) {
        const Asm play = asmCommands_->placeholderPlay({wave}, 0, false, false, false, rate, suppress, true, kR0, 0,
                                                       AsmRegister(-1), 0);
        followIdentity(play.node, 0, wave, playedIdentity(slots, wave), WaveUse::ePlays);
        result->linkNode(play.node);
        result->addAsm(play);
        return result;
    }
    appendDummyPlay(*result, length, 4 * playLengthToCycles(length, rate), scope);
    return result;
}

// DIO triggering is claimed by the registry before the device check.
EvalResultsHandle CustomFunctions::playDIOWave(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope)
{
    // Uses the plain channel count and the DIO suppress mask, and hands the longest wave's length
    // to makeDeviceWave and to the play. Its dummy waits the unscaled cycle count.
    const std::string name = "playDIOWave";
    PlayArguments playArguments(*config_, wavetableFront_, warningCallback_, name, false);
    const std::size_t waveEnd = playArguments.parseWaves(arguments);
    const RateFloor floor{kFastestDioRate, ErrorMessages::text(msg::kDioSampleRateAbove450MHz)};
    const int32_t rate = parseTrailingRate(arguments, waveEnd, false, &floor);
    auto result = makeEvalResults(VarType::eVOID);
    if (playArguments.waitsForWaves()) {
        return result;
    }
    const int32_t length = playArguments.maxWaveLength();
    uint32_t suppress = kAllChannelsSuppressed;
    std::shared_ptr<WaveformFront> wave;
    std::vector<EvalResultValue> waves;
    if (const std::vector<WaveAssignment>* entries = currentEntries(playArguments, config_->deviceIndex)) {
        waves = playedWavesOf(*entries);
        suppress = dioSuppressMask(*entries);
        wave = makeDeviceWave(waves, config_->playChannels, false, name, length, false);
    }
    checkWaveformLength(wave, deviceConstants_->minWaveLength);
    if (config_->devicePropsFlag || wave) {
        const Asm play = asmCommands_->placeholderPlay({wave}, 0, isFirstChannelEmpty(waves), false, false, rate,
                                                       suppress, false, kR0, length, AsmRegister(-1), 0);
        followIdentity(play.node, 0, wave, playedIdentity(waves, wave), WaveUse::ePlays);
        result->linkNode(play.node);
        result->addAsm(play);
        return result;
    }
    appendDummyPlay(*result, length, playLengthToCycles(length, rate), scope);
    return result;
}

}  // namespace velora
