/*
 * Reads and checks the arguments of waveform functions. The generator's helpers refuse wave names
 * where numbers are due and stack their checks: a length is a non-negative integer, and that in
 * turn is an integer whose conversion overflow becomes a message. Other helpers resolve wave names
 * to loaded waves and bound the size of a combined result. WaveformArguments binds one call's
 * function name and argument list. It turns a 1-based position into a description such as "2
 * (amplitude)" and hands it to the matching helper. Errors of the value kind carry the argument's
 * position.
 */
#include "wavegen/WaveformArguments.hpp"

#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

#include <boost/numeric/conversion/converter_policies.hpp>

#include <algorithm>
#include <limits>

namespace velora {

// The argument helpers of the generator.

double WaveformGenerator::getDoubleArg(const Value& arg, const std::string& description,
                                       const std::string& function) const
{
    // A string argument names a wave, so a numeric parameter given one is rejected.
    if (arg.type() == ValueType::eSTRING) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kArgumentMustBeConst, description, function));
    }
    return arg.toDouble();
}

double WaveformGenerator::getAmplitudeArg(const Value& arg, const std::string& description,
                                          const std::string& function) const
{
    const double amplitude = getDoubleArg(arg, description, function);
    // Amplitudes outside [-1, 1] only draw a warning and are returned unchanged.
    if (amplitude > 1.0 || amplitude < -1.0) {
        warn(ErrorMessages::format(msg::kAmplitudeLimited, function));
    }
    return amplitude;
}

int32_t WaveformGenerator::getIntArg(const Value& arg, const std::string& description, int64_t number,
                                     const std::string& function) const
{
    if (arg.type() == ValueType::eSTRING) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kArgumentMustBeConst, description, function));
    }
    // A value outside int32_t surfaces as Boost's overflow exceptions, which are rethrown with the
    // argument's description and position.
    try {
        return arg.toInt();
    } catch (const boost::numeric::negative_overflow&) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kArgumentOverflow, description, function, "negative"), number);
    } catch (const boost::numeric::positive_overflow&) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kArgumentOverflow, description, function, "positive"), number);
    }
}

int32_t WaveformGenerator::getNonNegativeIntArg(const Value& arg, const std::string& description, int64_t number,
                                                const std::string& function) const
{
    const int32_t value = getIntArg(arg, description, number, function);
    // Zero is accepted; only negative values are refused.
    if (value < 0) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kArgumentMustBePositive, description, function), number);
    }
    return value;
}

int32_t WaveformGenerator::getLengthArg(const Value& arg, const std::string& description, int64_t number,
                                        const std::string& function) const
{
    const int32_t length = getNonNegativeIntArg(arg, description, number, function);
    // Two bytes per sample in the image.
    const uint64_t bytes = static_cast<uint64_t>(length) * 2u;
    if (bytes > imageSizeLimit_) {
        throw WaveformGeneratorValueException("argument " + description + " of " + function + " is too large: " +
                                                  std::to_string(length) + " samples do not fit into an image of " +
                                                  std::to_string(imageSizeLimit_) + " bytes",
                                              number);
    }
    return length;
}

std::shared_ptr<WaveformFront> WaveformGenerator::getWaveArg(const Value& arg, const std::string& description,
                                                             int64_t number, const std::string& function) const
{
    if (arg.type() != ValueType::eSTRING) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kArgumentMustBeString, description, function));
    }
    return resolveWave(arg.toString(), number, function);
}

std::shared_ptr<WaveformFront> WaveformGenerator::resolveWave(const std::string& name, int64_t number,
                                                              const std::string& function) const
{
    // The order matters: the name must exist, and the wave must be defined, before its file is
    // loaded.
    if (!wavetableFront_->hasWaveform(name)) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kUnknownWaveformInOperation, function, name), number);
    }
    auto wave = wavetableFront_->getWaveform(name);
    // `wave w;` names a wave that has no samples and no channel yet.
    if (!wave->isDefined()) {
        throw WaveformGeneratorValueException(ErrorMessages::text(msg::kUninitializedWaveform), number);
    }
    wavetableFront_->loadWaveformFile(wave);
    return wave;
}

void WaveformGenerator::checkResultSize(const std::string& function, uint64_t channels, uint64_t frames) const
{
    constexpr uint64_t kMaxSamples = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    // The division keeps channels * frames within int32_t without forming an overflowing product:
    // 2^30 frames on 2 channels fails because 2 > 2147483647 / 2^30 = 1. Zero frames pass with any
    // channel count.
    if (frames > kMaxSamples || (frames != 0 && channels > kMaxSamples / frames)) {
        throw WaveformGeneratorException("the result of " + function + " would have " + std::to_string(frames) +
                                         " samples per channel on " + std::to_string(channels) +
                                         " channel(s), more than a waveform can hold");
    }
    const uint64_t samples = channels * frames;
    // Once samples is at most INT32_MAX, doubling it for two bytes per sample fits in 64 bits.
    if (samples * 2u > imageSizeLimit_) {
        throw WaveformGeneratorException("the result of " + function + " would have " + std::to_string(samples) +
                                         " samples, which do not fit into an image of " +
                                         std::to_string(imageSizeLimit_) + " bytes");
    }
}

// One call's arguments.

WaveformArguments::WaveformArguments(const WaveformGenerator& generator, std::string function,
                                     const std::vector<Value>& args)
    : generator_(generator), function_(std::move(function)), args_(args)
{
}

void WaveformArguments::expectCount(std::initializer_list<std::size_t> accepted, std::size_t shortest) const
{
    // shortest only fills the message; acceptance depends on accepted alone.
    if (std::find(accepted.begin(), accepted.end(), args_.size()) == accepted.end()) {
        throw WaveformGeneratorException(ErrorMessages::format(msg::kWaveformFunctionArgumentCount, function_, shortest, args_.size()));
    }
}

std::string WaveformArguments::describe(int position, const std::string& name)
{
    // describe(2, "amplitude") gives "2 (amplitude)".
    return std::to_string(position) + " (" + name + ")";
}

int32_t WaveformArguments::length(int position, const char* name) const
{
    // at() turns the 1-based position into an index, and the position also serves as the error's
    // argument number.
    return generator_.getLengthArg(at(position), describe(position, name), position, function_);
}

int32_t WaveformArguments::count(int position, const char* name) const
{
    return generator_.getNonNegativeIntArg(at(position), describe(position, name), position, function_);
}

int32_t WaveformArguments::integer(int position, const char* name) const
{
    // Unlike count, negative values are allowed.
    return generator_.getIntArg(at(position), describe(position, name), position, function_);
}

double WaveformArguments::real(int position, const char* name) const
{
    // getDoubleArg takes no position, so its errors carry the description only.
    return generator_.getDoubleArg(at(position), describe(position, name), function_);
}

double WaveformArguments::amplitude(int position, const char* name) const
{
    return generator_.getAmplitudeArg(at(position), describe(position, name), function_);
}

}  // namespace velora
