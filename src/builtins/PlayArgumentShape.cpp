// The shape of a play built-in's arguments: which of them are waves, channel
// numbers, rate, offset, length or index follows from their kinds alone, so
// these refusals hold for any values, an unbound parameter's too. Like every
// shape refusal they are about the call as written, not about a value a
// caller passed: no argument is named, and a call inside a function's body
// reports them where it stands. The values (channels, wave names, rates,
// lengths) are the body's to check (PlayArguments).

#include "builtins/ShapeCheck.hpp"

#include "builtins/BuiltinArguments.hpp"
#include "builtins/CustomFunctionsException.hpp"
#include "builtins/PlayArguments.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

namespace {

using builtins::isConstant;
using builtins::isNumber;
using builtins::namesWave;

[[noreturn]] void refuse(std::string message)
{
    throw CustomFunctionsException(std::move(message));
}

// A wave argument must be able to name a wave: a run-time value (or none)
// cannot; `expected` names what belongs there.
void checkWaveName(std::span<const EvalResultValue> arguments, std::size_t position, const char* expected,
                   std::string_view name)
{
    const EvalResultValue& argument = arguments[position];
    if (!namesWave(argument) && !isConstant(argument)) {
        refuse(ErrorMessages::format(msg::kInvalidArgumentType, varTypeName(argument.varType), name, position + 1,
                                     expected));
    }
}

// `playWave(w1, w2)`: waves only.
void checkUnnumbered(std::span<const EvalResultValue> arguments, std::size_t first, std::size_t end,
                     std::string_view name)
{
    for (std::size_t p = first; p < end; ++p) {
        if (isNumber(arguments[p])) {
            refuse(ErrorMessages::format(msg::kMixedChannelNumbering, name));
        }
        checkWaveName(arguments, p, "wave", name);
    }
}

// `playWave(1, w1, 2, 3, w2)`: groups of const channel numbers, each closed
// by its wave; a group may consist of its wave alone.
void checkNumbered(std::span<const EvalResultValue> arguments, std::size_t first, std::size_t end,
                   std::string_view name)
{
    std::size_t p = first;
    while (p < end) {
        if (!isNumber(arguments[p])) {
            refuse(ErrorMessages::format(msg::kMixedChannelNumbering, name));
        }
        const std::size_t groupStart = p;
        while (arguments[p].varType == VarType::eCONST) {
            if (++p == end) {
                refuse(ErrorMessages::format(msg::kNoWaveformInFunction, name));
            }
        }
        checkWaveName(arguments, p, p == groupStart ? "const" : "wave", name);
        ++p;
    }
}

// One rate at most, a constant, after the waves (or after what follows them).
void checkTrailingRate(std::span<const EvalResultValue> arguments, std::size_t rateStart, std::string_view name)
{
    const std::size_t tail = arguments.size() > rateStart ? arguments.size() - rateStart : 0;
    if (tail > 1) {
        refuse(ErrorMessages::format(msg::kMixedChannelNumbering, name));
    }
    if (tail == 1 && !isConstant(arguments[rateStart])) {
        refuse(ErrorMessages::format(msg::kSampleRateNeedsConst, name, varTypeName(arguments[rateStart].varType)));
    }
}

}  // namespace

void checkPlayShape(std::span<const EvalResultValue> arguments, std::size_t firstWave, PlayTail tail,
                    std::string_view name)
{
    // assignWaveIndex may end in the wave's new name.
    std::size_t end = arguments.size();
    if (tail == PlayTail::WaveIndex && end > 0 && arguments[end - 1].varType == VarType::eSTRING) {
        --end;
    }
    if (firstWave >= end) {
        refuse(ErrorMessages::format(msg::kExpectsWaveName, name));
    }
    // Without a wave the whole list is the wave part.
    const std::size_t waveEnd = playWaveEnd(arguments, firstWave, end);
    if (namesWave(arguments[firstWave])) {
        checkUnnumbered(arguments, firstWave, waveEnd, name);
    } else {
        checkNumbered(arguments, firstWave, waveEnd, name);
    }

    switch (tail) {
    case PlayTail::Rate: checkTrailingRate(arguments, waveEnd, name); break;
    case PlayTail::Indexed: {
        const auto offsetOrLength = [&](std::size_t p) { return isNumber(arguments[p]); };
        if (end < waveEnd + 2 || !offsetOrLength(waveEnd) || !offsetOrLength(waveEnd + 1)) {
            refuse(ErrorMessages::format(msg::kOffsetWithoutLength, name));
        }
        checkTrailingRate(arguments, waveEnd + 2, name);
        if (!isConstant(arguments[waveEnd + 1])) {
            refuse(ErrorMessages::format(msg::kExpectsConstSampleCount, name));
        }
        break;
    }
    case PlayTail::WaveIndex:
        if (waveEnd >= end || !isConstant(arguments[waveEnd])) {
            refuse(ErrorMessages::format(msg::kOnlyConstWaveIndex, name));
        }
        if (waveEnd + 1 < end) {
            refuse(ErrorMessages::format(msg::kUnexpectedArguments, name));
        }
        break;
    }
}

}  // namespace velora
