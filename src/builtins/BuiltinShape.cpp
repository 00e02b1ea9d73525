/*
 * Checks the argument count and kinds of a built-in call against its shape's steps and throws the
 * message a failed step carries. checkShape walks the steps in order and skips those meant for
 * other AWG kinds. refuse turns a step's message into text through wordingOf and throws it. When
 * that text needs a value an unbound argument lacks, refuse returns false instead, and checkShape
 * stops and returns false. checkWaveformName and checkPlayShape handle the steps that look at a
 * value or at a play's list.
 */
#include "builtins/BuiltinShape.hpp"

#include "builtins/CustomFunctionsException.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <algorithm>
#include <optional>

namespace velora {

namespace {

// The text of a failed step's message, or none where it would show a value
// that an unbound argument does not have yet.
std::optional<std::string> wordingOf(const ShapeMessage& message, std::string_view name,
                                     const std::vector<EvalResultValue>& arguments, std::size_t position)
{
    const std::size_t count = arguments.size();
    // A lambda, so the argument's kind is read only by the wordings that show it.
    const auto kindName = [&] { return varTypeName(arguments[position].varType); };
    switch (message.wording) {
    case Wording::Text: return ErrorMessages::text(message.id);
    case Wording::Name: return ErrorMessages::format(message.id, name);
    case Wording::NameCount: return ErrorMessages::format(message.id, name, message.first, count);
    case Wording::NameCounts: return ErrorMessages::format(message.id, name, message.first, message.second, count);
    case Wording::Kind: return ErrorMessages::format(message.id, kindName());
    case Wording::NameKind: return ErrorMessages::format(message.id, name, kindName());
    // The place is shown counted from 1: position 2 appears as 3.
    case Wording::KindNamePlace: return ErrorMessages::format(message.id, kindName(), name, position + 1, "string");
    case Wording::FirstText:
        // With no arguments the break leads to the plain text at the end.
        if (count == 0) {
            break;
        }
        if (isUnbound(arguments.front().valueKind)) {
            return std::nullopt;
        }
        return ErrorMessages::format(message.id, arguments.front().value.toString());
    }
    return ErrorMessages::text(message.id);
}

// Throws the step's message; false when it cannot be given yet.
bool refuse(const ShapeStep& step, std::string_view name, const std::vector<EvalResultValue>& arguments,
            std::size_t position)
{
    const std::optional<std::string> text = wordingOf(step.message, name, arguments, position);
    if (!text) {
        return false;
    }
    // refuse never returns true: it throws or returns false. So each `&& !refuse(...)` in
    // checkShape returns false only when the message must wait.
    throw CustomFunctionsException(*text);
}

// The generator's refusal of a name that is no waveform function.
bool checkWaveformName(const WaveformGenerator& generator, const EvalResultValue& argument)
{
    if (isUnbound(argument.valueKind)) {
        return false;
    }
    try {
        generator.checkFunction(argument.value.toString());
    } catch (const WaveformGeneratorValueException& e) {
        // The generator's refusal keeps its text but leaves as a CustomFunctionsException, like
        // every shape refusal.
        throw CustomFunctionsException(e.what());
    }
    return true;
}

}  // namespace

bool checkShape(BuiltinShape shape, std::string_view name, const std::vector<EvalResultValue>& arguments,
                const ShapeContext& context)
{
    const std::size_t count = arguments.size();
    for (const ShapeStep& step : shape) {
        if (!isKindInMask(context.config.deviceType, step.devices)) {
            continue;
        }
        switch (step.check) {
        case ShapeStep::Check::Count:
            // A count message is worded as for position 0.
            if ((count < step.from || count > step.to) && !refuse(step, name, arguments, 0)) {
                return false;
            }
            break;
        case ShapeStep::Check::Kinds:
            // The upper end is clipped to the count, so kNoLimit reaches every remaining argument:
            // from 1 with 3 arguments checks positions 1 and 2.
            for (std::size_t p = step.from; p < std::min<std::size_t>(step.to, count); ++p) {
                if ((step.accepted & kindBit(arguments[p].varType)) == 0 && !refuse(step, name, arguments, p)) {
                    return false;
                }
            }
            break;
        case ShapeStep::Check::CountWarning:
            // Only an exact count warns, and only when a Reporter is set.
            if (count == step.from && context.warning) {
                context.warning(step.text);
            }
            break;
        case ShapeStep::Check::WaveformName:
            // No argument at from skips the step; an unbound one ends the whole check with false.
            if (step.from < count && !checkWaveformName(context.waveformGenerator, arguments[step.from])) {
                return false;
            }
            break;
        case ShapeStep::Check::PlayWaves:
            // checkPlayShape reports only by throwing, so the walk goes on after it.
            checkPlayShape(arguments, step.from, step.tail, name);
            break;
        }
    }
    return true;
}

}  // namespace velora
