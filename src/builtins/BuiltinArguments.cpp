/*
 * Turns the evaluated arguments of built-ins into numbers and reports a conversion that fails as a
 * value error at that argument. conversionFailure sorts a failure by trying both conversions.
 * beyondRange, intArgument and rethrowAtUnconvertedArgument build on it; the last runs inside a
 * handler for an exception a body threw. freshRegister and predefinedInt give bodies a new
 * register and a constant's integer from the call's scope.
 */
#include "builtins/BuiltinArguments.hpp"

#include "builtins/CustomFunctionsException.hpp"
#include "frontend/Resources.hpp"
#include "frontend/ValueException.hpp"
#include "support/ErrorMessages.hpp"

#include <boost/numeric/conversion/converter_policies.hpp>

#include <optional>
#include <stdexcept>

namespace velora::builtins {

Unconverted conversionFailure(const Value& value)
{
    try {
        value.toInt();
        value.toDouble();
        return Unconverted::None;
    } catch (const boost::numeric::bad_numeric_cast&) {
        return Unconverted::OutOfRange;
    } catch (const std::out_of_range&) {
        return Unconverted::OutOfRange;
    } catch (const std::invalid_argument&) {
    } catch (const ValueException&) {
    }
    // Reached through the two empty handlers: invalid_argument or ValueException means the value
    // is no number.
    return Unconverted::NotANumber;
}

bool beyondRange(const Value& value, RangeSides sides)
{
    if (conversionFailure(value) != Unconverted::OutOfRange) {
        return false;
    }
    if (sides == RangeSides::Both) {
        return true;
    }
    // Only the sign picks the side. For AboveOnly, 5e9 gives below false, which equals (AboveOnly
    // == BelowOnly), so it is beyond. -5e9 gives true and is not. A value that convertedDouble
    // cannot give counts as not below.
    const auto real = convertedDouble(value);
    const bool below = real && *real < 0.0;
    return below == (sides == RangeSides::BelowOnly);
}

namespace {

CustomFunctionsValueException unconvertedError(const Value& value, Unconverted failure, int64_t position,
                                               const std::string& name)
{
    if (failure == Unconverted::OutOfRange) {
        // A number is shown as a number; a text as it was written.
        const bool text = value.type() == ValueType::eSTRING;
        return CustomFunctionsValueException(
            text ? ErrorMessages::format(msg::kValueOutOfRange, value.toString(), 32)
                 : ErrorMessages::format(msg::kValueOutOfRange, value.toDouble(), 32),
            position);
    }
    // NotANumber, or any failure other than OutOfRange, gets the message naming the argument's
    // place and the built-in.
    return CustomFunctionsValueException(ErrorMessages::format(msg::kInvalidArgumentValue, position, name), position);
}

}  // namespace

int32_t intArgument(const EvalResultValue& argument, int64_t position, const std::string& name)
{
    if (const auto value = convertedInt(argument.value)) {
        return *value;
    }
    throw unconvertedError(argument.value, conversionFailure(argument.value), position, name);
}

void rethrowAtUnconvertedArgument(const std::vector<EvalResultValue>& arguments, const std::string& name,
                                  Unconverted failure)
{
    // Which of the arguments that fail so the body converted is not known:
    // each of them may decide the refusal.
    std::optional<std::size_t> first;
    ArgumentSet failing;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Var arguments are skipped. first keeps the earliest match and failing collects every
        // match. For const arguments 1, "abc", "x" failing as NotANumber, first is 1 and decidedBy
        // holds 1 and 2.
        if (arguments[i].varType != VarType::eVAR && conversionFailure(arguments[i].value) == failure) {
            first = first.value_or(i);
            failing = failing.with(static_cast<int64_t>(i));
        }
    }
    if (!first) {
        // Rethrows the exception being handled; with none active, std::terminate is called.
        throw;
    }
    CustomFunctionsValueException error =
        unconvertedError(arguments[*first].value, failure, static_cast<int64_t>(*first), name);
    error.decidedBy = failing;
    throw error;
}

AsmRegister freshRegister()
{
    return AsmRegister(Resources::newRegister());
}

int32_t predefinedInt(Resources& scope, const std::string& name)
{
    return scope.getConst(name).value.toInt();
}

}  // namespace velora::builtins
