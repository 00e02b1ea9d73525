/*
 * Checks a call's arguments against the callable's shape before any code is generated. checkShape
 * walks the steps in order and skips those whose device mask or argument-count window does not
 * fit. It then dispatches on each step's check. A failed step goes through refuse, which builds
 * the message with wordingOf and throws it. If the message would have to show a value that is
 * still unbound, refuse returns false instead, and checkShape stops there. Waveform-function
 * arguments recurse into checkShape with the named function's own shape, and interleave's trailing
 * length is resolved by checkInterleavedWaves.
 */
#include "builtins/ShapeCheck.hpp"

#include "builtins/BuiltinArguments.hpp"
#include "builtins/CustomFunctionsException.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/ErrorMessages.hpp"
#include "wavegen/WaveformGenerator.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace velora {

namespace {

using Arguments = std::span<const EvalResultValue>;

bool accepts(KindMask accepted, const EvalResultValue& argument)
{
    // A kind is accepted when its bit is set in the step's mask.
    return (accepted & kindBit(argument.varType)) != 0;
}

bool anyUnbound(Arguments arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const EvalResultValue& argument) { return isUnbound(argument.valueKind); });
}

// The text of a failed step's message, or none where it would show a value
// that an unbound argument does not have yet.
std::optional<std::string> wordingOf(const ShapeStep& step, std::string_view name, Arguments arguments,
                                     std::size_t position)
{
    const ShapeMessage& message = step.message;
    const std::size_t count = arguments.size();
    const auto kindName = [&] { return varTypeName(arguments[position].varType); };
    // Each wording chooses which of these fill the message: the name, the step's numbers and text,
    // the argument count, and the kind at position. Positions are zero-based in code and shown
    // one-based, so position 0 reads as 1.
    switch (message.wording) {
    case Wording::Text: return ErrorMessages::text(message.id);
    case Wording::Name: return ErrorMessages::format(message.id, name);
    case Wording::NameCount: return ErrorMessages::format(message.id, name, message.first, count);
    case Wording::NameCounts: return ErrorMessages::format(message.id, name, message.first, message.second, count);
    case Wording::NameTextCount: return ErrorMessages::format(message.id, name, step.text, count);
    case Wording::Kind: return ErrorMessages::format(message.id, kindName());
    case Wording::NameKind: return ErrorMessages::format(message.id, name, kindName());
    case Wording::KindNamePlace: return ErrorMessages::format(message.id, kindName(), name, position + 1, "string");
    case Wording::Described:
        return ErrorMessages::format(message.id, std::to_string(position + 1) + " (" + step.text + ")", name);
    // FirstText shows the first argument's value. With no arguments it falls through to the plain
    // text below, and with an unbound first argument no message can be given yet.
    case Wording::FirstText:
        if (count == 0) {
            break;
        }
        if (isUnbound(arguments.front().valueKind)) {
            return std::nullopt;
        }
        return ErrorMessages::format(message.id, arguments.front().value.toString());
    }
    // Reached by FirstText with no arguments, and by any wording not handled above; it gives the
    // message with no inserted values.
    return ErrorMessages::text(message.id);
}

// Throws the step's message; false when it cannot be given yet.
bool refuse(const ShapeStep& step, std::string_view name, Arguments arguments, std::size_t position)
{
    // refuse never returns true: it either throws or returns false when the text must wait for a
    // binding.
    const std::optional<std::string> text = wordingOf(step, name, arguments, position);
    if (!text) {
        return false;
    }
    throw CustomFunctionsException(*text);
}

// The generator's refusal of a name that is no waveform function.
bool checkWaveformName(const WaveformGenerator& generator, const EvalResultValue& argument)
{
    // An unbound name cannot be checked yet, so returning false lets the call that binds it check
    // again.
    if (isUnbound(argument.valueKind)) {
        return false;
    }
    try {
        generator.checkFunction(argument.value.toString());
    } catch (const WaveformGeneratorValueException& e) {
        throw CustomFunctionsException(e.what());
    }
    return true;
}

// interleave takes waves and, last, an integer minimum length: whether the
// last argument is that length depends on its value being an integer, which
// a parameter's value decides. Where both readings refuse the call with the
// same message it is given; where they differ, the call waits.
bool checkInterleavedWaves(std::string_view name, Arguments arguments)
{
    const std::size_t count = arguments.size();
    if (count == 0) {
        return true;
    }
    const EvalResultValue& last = arguments.back();
    // The last argument's role is decided when it is bound, or when it names a wave, bound or not.
    const bool lengthKnown = !isUnbound(last.valueKind) || builtins::namesWave(last);
    // It is the length only when decided, not a wave, and an integer. For example, (w1, w2, 100)
    // ends in a length and leaves 2 waves, while (w1, w2, w3) ends in none and has 3.
    const bool endsInLength = lengthKnown && !builtins::namesWave(last) && last.value.type() == ValueType::eINT;
    // With fewer than three arguments, (w1, 100) throws because it ends in a length, and an
    // undecided last argument waits. (w1, w2) skips this branch entirely.
    if (count < 3 && (endsInLength || !lengthKnown)) {
        if (!lengthKnown) {
            return false;
        }
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsAtLeastArguments, name, 3, count));
    }
    // An undecided last argument is kept out of the wave check, because it may yet turn out to be
    // the length.
    const std::size_t waves = endsInLength || !lengthKnown ? count - 1 : count;
    const auto notWave = [](const EvalResultValue& argument) { return !builtins::namesWave(argument); };
    if (std::any_of(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(waves), notWave)) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kExpectsOnlyWaveforms, name));
    }
    // Returning false when the role was undecided makes checkShape stop and leave the rest to the
    // binding call.
    return lengthKnown;
}

}  // namespace

bool checkShape(CallShape shape, std::string_view name, Arguments arguments, const ShapeContext& context)
{
    const std::size_t count = arguments.size();
    // Steps run in the shape's order, so an earlier step's message is the one the call gets.
    for (const ShapeStep& step : shape) {
        // A step applies only to device kinds in its mask, and only when the argument count lies
        // between whenLeast and whenMost.
        if (!isKindInMask(context.config.deviceType, step.devices) || count < step.whenLeast ||
            count > step.whenMost) {
            continue;
        }
        switch (step.check) {
        case ShapeStep::Check::Count:
            if ((count < step.from || count > step.to) && !refuse(step, name, arguments, 0)) {
                return false;
            }
            break;
        case ShapeStep::Check::Kinds:
            // The range from to to is clipped to the argument count, so a shorter call checks only
            // the positions it has.
            for (std::size_t p = step.from; p < std::min<std::size_t>(step.to, count); ++p) {
                if (!accepts(step.accepted, arguments[p]) && !refuse(step, name, arguments, p)) {
                    return false;
                }
            }
            break;
        case ShapeStep::Check::CountWarning:
            // The warning fires only at exactly from arguments, and only when a reporter is set.
            if (count == step.from && context.warning) {
                context.warning(step.text);
            }
            break;
        case ShapeStep::Check::WaveformName:
            if (step.from < count && !checkWaveformName(context.waveformGenerator, arguments[step.from])) {
                return false;
            }
            break;
        case ShapeStep::Check::WaveformArguments: {
            // from is the position of the function's first argument, so the name sits just before
            // it; 0 or a position past the count leaves nothing to check.
            if (step.from == 0 || step.from > count) {
                break;
            }
            const EvalResultValue& function = arguments[step.from - 1];
            const Arguments own = arguments.subspan(step.from);
            // Bound, the function checks its arguments itself as it reads
            // them, a value before the kind of the next; its shape is what
            // holds for any value.
            if (!anyUnbound(own)) {
                break;
            }
            // Some own argument is unbound here, so the function's shape is applied instead.
            // Finding that shape needs the function name itself to be bound.
            if (isUnbound(function.valueKind)) {
                return false;
            }
            const std::string functionName = function.value.toString();
            context.waveformGenerator.warnIfDeprecated(functionName);
            // The nested check runs under the function's name, so its messages name the waveform
            // function rather than the outer call.
            if (!checkShape(WaveformGenerator::shapeOf(functionName), functionName, own, context)) {
                return false;
            }
            break;
        }
        case ShapeStep::Check::PlayWaves:
            // checkPlayShape returns nothing, so its refusals can only be thrown, never deferred.
            checkPlayShape(arguments, step.from, step.tail, name);
            break;
        case ShapeStep::Check::InterleavedWaves:
            // from is clipped to the count so the subspan stays in bounds, and an empty tail
            // passes.
            if (!checkInterleavedWaves(name, arguments.subspan(std::min<std::size_t>(step.from, count)))) {
                return false;
            }
            break;
        }
    }
    return true;
}

}  // namespace velora
