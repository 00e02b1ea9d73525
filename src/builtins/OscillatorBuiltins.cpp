// The oscillator and sine-generator built-ins: phase resets, sine phases,
// oscillator frequencies and frequency sweeps. Values are converted at compile
// time and stored to the fixed addresses the instrument reads; apart from the
// phase reset on VESKA (a node write) each built-in only records the node it
// touches, so that the image declares it.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/NodeValueConversions.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/PhaseConversion.hpp"

#include <cmath>

namespace velora {

namespace {

// Store addresses of the oscillator and sine-generator registers.
constexpr std::uint32_t kPhaseResetPulse = 95;  // MELKD
constexpr std::uint32_t kSetSinePhase = 112;    // + sine index
constexpr std::uint32_t kIncrementSinePhase = 114;
constexpr std::uint32_t kPhaseResetMaskLundeb = 120;
constexpr std::uint32_t kPhaseResetMaskLundea = 122;
constexpr std::uint32_t kOscillatorIndex = 140;
constexpr std::uint32_t kSweepStep = 141;
constexpr std::uint32_t kFrequencyLow = 142;
constexpr std::uint32_t kFrequencyHigh = 143;
constexpr std::uint32_t kSweepStepFrequencyLow = 144;
constexpr std::uint32_t kSweepStepFrequencyHigh = 145;

// Cycles the sequencer waits after handing over a frequency setting.
constexpr std::int32_t kFrequencyWaitCycles = 10;
// The magnitude a sweep's start and step frequencies may have.
constexpr double kMaxSweepFrequency = 1e9;

// pattern << shift in 64 bits, where shifts of 64 or more (an AWG index far
// beyond the device's cores) leave no bit; the mask word is the low 32 bits.
std::int32_t shiftedMask(std::uint64_t pattern, std::int64_t shift)
{
    const std::uint64_t mask = shift >= 0 && shift < 64 ? pattern << shift : 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(mask));
}

CustomFunctionsValueException invalidArgument(std::int64_t position, const char* name)
{
    return CustomFunctionsValueException(ErrorMessages::format(msg::kInvalidArgumentValue, position, name),
                                         position);
}

// The frequency built-ins take numbers known while compiling; a string or a
// wave name that reads as a number counts as one. Anything else is refused
// with the built-in's own wrong-type message. The oscillator index must read
// as an integer as well (".5" is a real but no integer); one beyond 32 bits
// is a number all the same, which the index check refuses as no oscillator.
void requireNumbers(const std::vector<EvalResultValue>& arguments, std::size_t count, int messageId,
                    const char* name)
{
    for (std::size_t i = 0; i < count && i < arguments.size(); ++i) {
        const Value& value = arguments[i].value;
        if (!convertedDouble(value) ||
            (i == 0 && builtins::conversionFailure(value) == builtins::Unconverted::NotANumber)) {
            throw CustomFunctionsException(ErrorMessages::format(messageId, name),
                                           ArgumentSet::of(static_cast<int64_t>(i)));
        }
    }
}

std::string invalidOscMask()
{
    return ErrorMessages::text(msg::kInvalidResetOscPhaseArgument);
}

}  // namespace

EvalResultsHandle CustomFunctions::resetOscPhase(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope)
{
    const AwgDeviceType kind = config_->deviceType;
    if (isKindInMask(kind, awgmask::kVeska)) {
        return resetOscPhaseVeska(arguments, scope);
    }
    if (isKindInMask(kind, awgmask::kLunde)) {
        return resetOscPhaseLunde(arguments, scope);
    }
    if (isKindInMask(kind, awgmask::kMelkd)) {
        auto result = makeEvalResults();
        const AsmRegister r = builtins::freshRegister();
        result->addAsmList(asmCommands_->ADDI(r, kR0, 1));
        result->addAsm(asmCommands_->ST(r, kPhaseResetPulse));
        result->addAsm(asmCommands_->ST(kR0, kPhaseResetPulse));
        return result;
    }
    throw CustomFunctionsException(
        ErrorMessages::format(msg::kFunctionNotOnDevice, "resetOscPhase", awgDeviceTypeToString(kind)));
}

EvalResultsHandle CustomFunctions::resetOscPhaseVeska(const std::vector<EvalResultValue>& arguments,
                                                      const std::shared_ptr<Resources>& scope)
{
    EvalResultValue mask;
    if (arguments.empty()) {
        mask.varType = VarType::eCONST;
        mask.value = Value(defaultOscMask());
    } else {
        mask = arguments.front();
        if (!isOscMaskAllowed(builtins::rangedInt(mask, 0, invalidOscMask))) {
            throw CustomFunctionsException(invalidOscMask(), ArgumentSet::of(0));
        }
    }
    EvalResultValue path;
    path.varType = VarType::eSTRING;
    path.value = Value("oscs/phasereset");
    EvalResultValue third;
    third.varType = VarType::eCONST;
    third.value = Value(1.0);
    auto result = writeNode(path, mask, third, scope);
    if (deviceConstants_->oscPhaseResetCode > 0) {
        appendWaitCycles(deviceConstants_->oscPhaseResetCode, result, scope);
    }
    return result;
}

EvalResultsHandle CustomFunctions::resetOscPhaseLunde(const std::vector<EvalResultValue>& arguments,
                                                      const std::shared_ptr<Resources>& scope)
{
    // All oscillators of the sequencer.
    const auto allOscillators = static_cast<std::uint32_t>((std::uint64_t{1} << deviceConstants_->oscillatorCount) - 1);
    std::uint32_t mask = allOscillators;
    if (!arguments.empty()) {
        mask = static_cast<std::uint32_t>(builtins::rangedInt(arguments.front(), 0, invalidOscMask));
        if (mask > allOscillators) {
            throw CustomFunctionsException(invalidOscMask(), ArgumentSet::of(0));
        }
    }
    const AsmRegister r = builtins::freshRegister();
    auto result = makeEvalResults();
    result->addAsmList(asmCommands_->ADDI(r, kR0, static_cast<std::int32_t>(mask)));
    result->addAsm(asmCommands_->ST(r, isKindInMask(config_->deviceType, awgmask::kLundea) ? kPhaseResetMaskLundea
                                                                                     : kPhaseResetMaskLundeb));
    if (deviceConstants_->oscPhaseResetCode > 0) {
        appendWaitCycles(deviceConstants_->oscPhaseResetCode, result, scope);
    }
    return result;
}

// Every oscillator of the AWG cores this sequencer drives: 4 per core with
// the PARO option, 1 without.
std::int32_t CustomFunctions::defaultOscMask()
{
    const bool paro = hasOption("PARO");
    const std::int64_t awgIndex = config_->awgIndex;
    switch (config_->channelGrouping) {
    case 1: return paro ? shiftedMask(0xF, 4 * awgIndex) : shiftedMask(0x1, awgIndex);
    case 2: return paro ? shiftedMask(0xFF, 8 * awgIndex) : shiftedMask(0x3, 2 * awgIndex);
    case 4: return paro ? 0xFFFF : 0xF;
    default: return 0;
    }
}

bool CustomFunctions::isOscMaskAllowed(std::int32_t mask)
{
    const auto bits = static_cast<std::uint32_t>(mask);
    const bool paro = hasOption("PARO");
    if (bits > (paro ? 0xFFFFu : 0xFu)) {
        return false;
    }
    const std::int32_t awgIndex = config_->awgIndex;
    std::uint32_t allowed = 0;
    switch (config_->channelGrouping) {
    case 1:
        if (awgIndex < 0 || awgIndex > 3) {
            return false;
        }
        allowed = paro ? 0xFu << (4 * awgIndex) : 1u << awgIndex;
        break;
    case 2:
        if (awgIndex != 0 && awgIndex != 1) {
            return false;
        }
        allowed = awgIndex == 0 ? (paro ? 0x00FFu : 0x3u) : (paro ? 0xFF00u : 0xCu);
        break;
    case 4: allowed = paro ? 0xFFFFu : 0xFu; break;
    default: return false;
    }
    return (bits & ~allowed) == 0;
}

EvalResultsHandle CustomFunctions::setSinePhase(const std::vector<EvalResultValue>& arguments,
                                                std::shared_ptr<Resources> /*scope*/)
{
    return sinePhase(arguments, "setSinePhase", kSetSinePhase);
}

EvalResultsHandle CustomFunctions::incrementSinePhase(const std::vector<EvalResultValue>& arguments,
                                                      std::shared_ptr<Resources> /*scope*/)
{
    return sinePhase(arguments, "incrementSinePhase", kIncrementSinePhase);
}

// VESKA has two sine generators per AWG core, chosen by the first argument;
// LUNDEB and LUNDEC one per channel.
EvalResultsHandle CustomFunctions::sinePhase(const std::vector<EvalResultValue>& arguments,
                                             const char* name, std::uint32_t storeBase)
{
    const bool veska = isKindInMask(config_->deviceType, awgmask::kVeska);
    std::int32_t sine = 0;
    if (veska) {
        const auto noSineGenerator = [name] { return ErrorMessages::format(msg::kSineGeneratorIndex, name); };
        sine = builtins::rangedInt(arguments.front(), 0, noSineGenerator);
        if (sine != 0 && sine != 1) {
            throw CustomFunctionsException(noSineGenerator(), ArgumentSet::of(0));
        }
    }
    const std::int32_t phase = degreesToPhase(saturatingFloat(arguments.back().value.toDouble()));
    auto result = makeEvalResults(VarType::eVOID);
    const AsmRegister r = builtins::freshRegister();
    result->addAsmList(asmCommands_->ADDI(r, kR0, phase));
    result->addAsm(asmCommands_->SUSER(r, storeBase + static_cast<std::uint32_t>(sine)));
    if (veska) {
        // The device-wide number of the sine generator; wide, as the AWG
        // index may be any int.
        const std::int64_t number =
            (std::int64_t{config_->awgIndex} * config_->channelGrouping + config_->deviceIndex) * 2 + sine;
        recordCustomNode("sines/" + std::to_string(number) + "/phaseshift");
    } else {
        recordCustomNode("sgchannels/" + std::to_string(config_->awgIndex) + "/sines/0/phaseshift");
    }
    return result;
}

// Oscillator indices run from 0 to oscillatorCount - 1, compared as reals.
void CustomFunctions::checkOscillatorIndex(const EvalResultValue& oscillator, const char* name) const
{
    const double index = oscillator.value.toDouble();
    const double last = static_cast<double>(deviceConstants_->oscillatorCount) - 1.0;
    if (std::isnan(index) || index < 0.0 || index > last) {
        throw invalidArgument(0, name);
    }
}

std::string CustomFunctions::oscillatorFrequencyPath(std::int32_t oscillator) const
{
    const char* channels = isKindInMask(config_->deviceType, awgmask::kLundea) ? "qachannels/" : "sgchannels/";
    return channels + std::to_string(config_->awgIndex) + "/oscs/" + std::to_string(oscillator) + "/freq";
}

EvalResultsHandle CustomFunctions::setOscFreq(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope)
{
    requireNumbers(arguments, 2, msg::kFunctionExpectsConstConst, "setOscFreq");
    checkOscillatorIndex(arguments[0], "setOscFreq");
    const double frequency = arguments[1].value.toDouble();
    if (std::isnan(frequency)) {
        throw invalidArgument(1, "setOscFreq");
    }
    auto result = makeEvalResults(VarType::eVOID);
    const AsmRegister r1 = builtins::freshRegister();
    result->addAsmList(asmCommands_->ADDI(r1, kR0, 0));
    result->addAsm(asmCommands_->SUSER(r1, kSweepStep));
    storeRegisterPair(frequencyToPhaseIncrement(frequency, getSampleRate()), kFrequencyLow, kFrequencyHigh, result,
                      scope);
    const std::int32_t oscillator = arguments[0].value.toInt();
    const AsmRegister r3 = builtins::freshRegister();
    result->addAsmList(asmCommands_->ADDI(r3, kR0, oscillator));
    result->addAsm(asmCommands_->SUSER(r3, kOscillatorIndex));
    appendWaitCycles(kFrequencyWaitCycles, result, scope);
    recordCustomNode(oscillatorFrequencyPath(oscillator));
    return result;
}

EvalResultsHandle CustomFunctions::configFreqSweep(const std::vector<EvalResultValue>& arguments,
                                                   std::shared_ptr<Resources> scope)
{
    requireNumbers(arguments, 3, msg::kFunctionExpectsConstConstConst, "configFreqSweep");
    checkOscillatorIndex(arguments[0], "configFreqSweep");
    const double start = arguments[1].value.toDouble();
    if (!(std::fabs(start) <= kMaxSweepFrequency)) {
        throw invalidArgument(1, "configFreqSweep");
    }
    const double step = arguments[2].value.toDouble();
    if (!(std::fabs(step) <= kMaxSweepFrequency)) {
        throw invalidArgument(2, "configFreqSweep");
    }
    auto result = makeEvalResults(VarType::eVOID);
    const double sampleRate = getSampleRate();
    storeRegisterPair(frequencyToPhaseIncrement(start, sampleRate), kFrequencyLow, kFrequencyHigh, result, scope);
    storeRegisterPair(frequencyToPhaseIncrement(step, sampleRate), kSweepStepFrequencyLow, kSweepStepFrequencyHigh,
                      result, scope);
    const std::int32_t oscillator = arguments[0].value.toInt();
    const AsmRegister r3 = builtins::freshRegister();
    result->addAsmList(asmCommands_->ADDI(r3, kR0, oscillator));
    result->addAsm(asmCommands_->SUSER(r3, kOscillatorIndex));
    appendWaitCycles(kFrequencyWaitCycles, result, scope);
    // The LUNDEA map lists only oscillator 0 of each channel; the sweep
    // declares no node there.
    if (!isKindInMask(config_->deviceType, awgmask::kLundea)) {
        recordCustomNode(oscillatorFrequencyPath(oscillator));
    }
    return result;
}

EvalResultsHandle CustomFunctions::setSweepStep(const std::vector<EvalResultValue>& arguments,
                                                std::shared_ptr<Resources> scope)
{
    const EvalResultValue& step = arguments[1];
    requireNumbers(arguments, 1, msg::kFunctionExpectsConstVar, "setSweepStep");
    checkOscillatorIndex(arguments[0], "setSweepStep");
    auto result = makeEvalResults(VarType::eVOID);
    if (step.varType == VarType::eVAR) {
        result->addAsm(asmCommands_->SUSER(step.reg, kSweepStep));
    } else {
        const auto value = convertedDouble(step.value);
        const auto stepWord = convertedInt(step.value);
        // A step that does not fit the 32-bit store is as invalid as a negative one.
        if (!value || std::isnan(*value) || *value < 0.0 || !stepWord) {
            throw invalidArgument(1, "setSweepStep");
        }
        const AsmRegister r1 = builtins::freshRegister();
        result->addAsmList(asmCommands_->ADDI(r1, kR0, *stepWord));
        result->addAsm(asmCommands_->SUSER(r1, kSweepStep));
    }
    const std::int32_t oscillator = arguments[0].value.toInt();
    const AsmRegister r2 = builtins::freshRegister();
    result->addAsmList(asmCommands_->ADDI(r2, kR0, oscillator));
    result->setRegister(VarType::eVAR, r2);
    result->addAsm(asmCommands_->SUSER(r2, kOscillatorIndex));
    appendWaitCycles(kFrequencyWaitCycles, result, scope);
    recordCustomNode(oscillatorFrequencyPath(oscillator));
    return result;
}

}  // namespace velora
