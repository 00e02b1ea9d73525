// The waveform functions of the language by name, each with the shape of
// its arguments: the counts it takes and what it reads at each place, with
// the messages it refuses them with. A function checks the same itself as it
// reads its arguments in order, values included; the declared shape is what
// holds whatever the values are, so that a call whose values are not known
// yet (a parameter's) is refused for its count and kinds where it stands.

#include "support/MessageIds.hpp"
#include "support/NameIndex.hpp"
#include "support/NeverDestroyed.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <array>

namespace velora {

namespace {

constexpr uint16_t kEnd = ShapeStep::kNoLimit;

// msg::kWaveformFunctionArgumentCount: the count of the shortest form.
constexpr ShapeStep counts(uint16_t least, uint16_t most)
{
    return argumentCount(least, most, {msg::kWaveformFunctionArgumentCount, Wording::NameCount, least});
}

constexpr ShapeStep atLeast(uint16_t least)
{
    return argumentCount(least, kEnd, {msg::kFunctionExpectsAtLeastArguments, Wording::NameCount, least});
}

constexpr ShapeStep described(uint16_t position, KindMask accepted, int id, const char* name, uint16_t whenLeast,
                              uint16_t whenMost)
{
    ShapeStep step = argumentKinds(position, position + 1, accepted, {id, Wording::Described});
    step.text = name;
    step.whenLeast = whenLeast;
    step.whenMost = whenMost;
    return step;
}

// A number at `position` (msg::kArgumentMustBeConst), in the forms of
// `whenLeast` to `whenMost` arguments.
constexpr ShapeStep number(uint16_t position, const char* name, uint16_t whenLeast = 0, uint16_t whenMost = kEnd)
{
    return described(position, kNotWaveNameKind, msg::kArgumentMustBeConst, name, whenLeast, whenMost);
}

// A wave at `position` (msg::kArgumentMustBeString).
constexpr ShapeStep wave(uint16_t position, const char* name)
{
    return described(position, kWaveNameKind, msg::kArgumentMustBeString, name, 0, kEnd);
}

constexpr ShapeStep onlyWaves(uint16_t from, uint16_t to, ShapeMessage message)
{
    return argumentKinds(from, to, kWaveNameKind, message);
}

// The steps of each form are listed in the order the function reads them.
constexpr ShapeStep kLength[] = {counts(1, 1), number(0, "length")};
// (length, first, second) or (length, amplitude, first, second).
constexpr std::array<ShapeStep, 7> amplitudeOptional(const char* first, const char* second)
{
    return {counts(3, 4),
            number(0, "length"),
            number(1, first, 3, 3),
            number(2, second, 3, 3),
            number(1, "amplitude", 4, 4),
            number(2, first, 4, 4),
            number(3, second, 4, 4)};
}
// sine, cosine, sawtooth, triangle.
constexpr auto kPeriodic = amplitudeOptional("phase offset", "number of periods");
constexpr auto kSinc = amplitudeOptional("position", "beta");
constexpr ShapeStep kRamp[] = {counts(3, 3), number(0, "length"), number(1, "start level"), number(2, "end level")};
// gauss and drag.
constexpr auto kPulse = amplitudeOptional("position", "sigma");
constexpr ShapeStep kBlackman[] = {counts(2, 3), number(0, "length"), number(1, "alpha", 2, 2),
                                   number(1, "amplitude", 3, 3), number(2, "alpha", 3, 3)};
// hamming, hann and randomUniform.
constexpr ShapeStep kWindow[] = {counts(1, 2), number(0, "length"), number(1, "amplitude")};
constexpr ShapeStep kRect[] = {counts(2, 2), number(0, "length"), number(1, "value")};
constexpr ShapeStep kChirp[] = {
    argumentCount(3, 5, {msg::kWaveformFunctionExpectsEitherCount, Wording::NameCounts, 3, 4}),
    number(0, "length"),
    number(1, "start frequency", 3, 4),
    number(2, "stop frequency", 3, 4),
    number(3, "initial phase", 3, 4),
    number(1, "amplitude", 5, 5),
    number(2, "start frequency", 5, 5),
    number(3, "stop frequency", 5, 5),
    number(4, "initial phase", 5, 5)};
constexpr ShapeStep kMask[] = {counts(2, 2), number(0, "length"), number(1, "mask")};
constexpr ShapeStep kMarker[] = {counts(2, 2), number(0, "samples"), number(1, "markerValue")};
// rand and randomGauss.
constexpr auto kNormal = amplitudeOptional("mean", "standard deviation");
constexpr ShapeStep kLfsr[] = {counts(4, 4), number(0, "samples"), number(1, "markerBit"), number(2, "polynomial"),
                               number(3, "initial")};
constexpr ShapeStep kRrc[] = {counts(3, 5),           number(0, "length"),          number(1, "position", 3, 3),
                              number(2, "beta", 3, 3), number(1, "amplitude", 4, 5), number(2, "position", 4, 5),
                              number(3, "beta", 4, 5), number(4, "width", 5, 5)};
// As many amplitudes as given, none too.
constexpr ShapeStep kVect[] = {{ShapeStep::Check::Kinds, 0, kEnd, kNotWaveNameKind,
                                {msg::kArgumentMustBeConst, Wording::Described}, awgmask::kAll, PlayTail::Rate,
                                "amplitude"}};
constexpr ShapeStep kPlaceholder[] = {
    {ShapeStep::Check::Count, 1, 3, kAnyKind, {msg::kWaveformFunctionArgumentCount, Wording::NameTextCount},
     awgmask::kAll, PlayTail::Rate, "1 to 3"},
    number(0, "samples"),
    number(1, "marker0"),
    number(2, "marker1")};
// Two waves at least, then what follows the first number is not read.
constexpr ShapeStep kJoin[] = {atLeast(2), onlyWaves(0, 2, {msg::kJoinExpectsTwoWaveforms, Wording::Text})};
// add and multiply.
constexpr ShapeStep kSameShape[] = {atLeast(2), onlyWaves(0, kEnd, {msg::kExpectsOnlyWaveforms, Wording::Name})};
constexpr ShapeStep kInterleave[] = {atLeast(2), {ShapeStep::Check::InterleavedWaves, 0}};
constexpr ShapeStep kScale[] = {counts(2, 2), wave(0, "wave"), number(1, "factor")};
constexpr ShapeStep kCut[] = {counts(3, 3), wave(0, "wave"), number(1, "from"), number(2, "to")};
constexpr ShapeStep kFlip[] = {counts(1, 1), wave(0, "waveform")};
constexpr ShapeStep kCircshift[] = {counts(2, 2), wave(0, "wave"), number(1, "n")};
constexpr ShapeStep kFilter[] = {counts(3, kEnd), wave(0, "b"), wave(1, "a"), wave(2, "x")};

}  // namespace

const std::vector<WaveformGenerator::Registration>& WaveformGenerator::registry()
{
    using G = WaveformGenerator;
    // The order of registration is part of what users see: it is the order
    // in which the language lists its waveform functions.
    static const NeverDestroyed<std::vector<Registration>> table{
        {"zeros", &G::zeros, kLength},
        {"ones", &G::ones, kLength},
        {"sine", &G::sine, kPeriodic},
        {"cosine", &G::cosine, kPeriodic},
        {"sinc", &G::sinc, kSinc},
        {"ramp", &G::ramp, kRamp},
        {"sawtooth", &G::sawtooth, kPeriodic},
        {"triangle", &G::triangle, kPeriodic},
        {"gauss", &G::gauss, kPulse},
        {"drag", &G::drag, kPulse},
        {"blackman", &G::blackman, kBlackman},
        {"hamming", &G::hamming, kWindow},
        {"hann", &G::hann, kWindow},
        {"rect", &G::rect, kRect},
        {"chirp", &G::chirp, kChirp},
        {"mask", &G::mask, kMask},
        {"marker", &G::marker, kMarker},
        {"rand", &G::rand, kNormal},
        {"randomGauss", &G::randomGauss, kNormal},
        {"randomUniform", &G::randomUniform, kWindow},
        {"lfsrGaloisMarker", &G::lfsrGaloisMarker, kLfsr},
        {"rrc", &G::rrc, kRrc},
        {"vect", &G::vect, kVect},
        {"placeholder", &G::placeholder, kPlaceholder},
        {"join", &G::join, kJoin},
        {"add", &G::add, kSameShape},
        {"interleave", &G::interleave, kInterleave},
        {"scale", &G::scale, kScale},
        {"multiply", &G::multiply, kSameShape},
        {"cut", &G::cut, kCut},
        {"flip", &G::flip, kFlip},
        {"filter", &G::filter, kFilter},
        {"circshift", &G::circshift, kCircshift},
    };
    return *table;
}

const WaveformGenerator::Registration* WaveformGenerator::findRegistration(std::string_view name)
{
    static const NeverDestroyed<NameIndex<const Registration*>> index{indexRowsByName(registry())};
    return index->valueOr(name, nullptr);
}

CallShape WaveformGenerator::shapeOf(std::string_view name)
{
    const Registration* row = findRegistration(name);
    return row ? row->shape : CallShape();
}

}  // namespace velora
