/*
 * Implements the error and info builtins. The first argument is a boost::format string and the
 * rest are fed to it in order. The formatted text becomes a message instruction flagged as an
 * error or not. Format faults become CustomFunctions exceptions that point at the format argument
 * and, where one value caused the fault, at that value too. Allocation failures pass through
 * unchanged.
 */
#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/FormatFieldLimit.hpp"
#include "support/ErrorMessages.hpp"
#include "support/WholeFormatArgument.hpp"

#include <boost/format.hpp>

#include <cmath>
#include <new>

namespace velora {

namespace {

// The format string is the call's argument 0; a value it cannot take is
// refused there too, decided by that value as well.
CustomFunctionsValueException badFormat(const std::string& name, ArgumentSet decidedBy = ArgumentSet::of(0))
{
    return CustomFunctionsValueException(ErrorMessages::format(msg::kFormatNotUnderstood, name), 0, decidedBy);
}

// Integral numbers print without a fraction and suit integer directives;
// they are fed in 64 bits so that values beyond the int range print as
// written instead of wrapping.
void feedNumber(boost::format& formatter, const Value& value, const std::string& name, int64_t position)
{
    // 3.0 is fed as the int64 3 and prints "3". 2.5, infinities and NaN are fed as doubles. 1e19
    // is at least 2^63 and is refused, while -2^63 itself passes, since the test is strict below.
    const double x = value.toDouble();
    if (!std::isfinite(x) || x != std::round(x)) {
        feedWhole(formatter, x);
        return;
    }
    // 2^63: the first double beyond int64_t.
    constexpr double kInt64Limit = 9223372036854775808.0;
    if (x < -kInt64Limit || x >= kInt64Limit) {
        throw badFormat(name, ArgumentSet::of(0).with(position));
    }
    feedWhole(formatter, static_cast<int64_t>(x));
}

void feedArgument(boost::format& formatter, const EvalResultValue& argument, const std::string& name,
                  int64_t position)
{
    try {
        if (argument.varType == VarType::eSTRING) {
            feedWhole(formatter, argument.value.toString());
        } else {
            feedNumber(formatter, argument.value, name, position);
        }
    } catch (const boost::io::too_many_args&) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFormatNeedsFewerArguments, name),
                                       ArgumentSet::of(0));
    } catch (const CustomFunctionsValueException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throw badFormat(name, ArgumentSet::of(0).with(position));
    }
}

}  // namespace

EvalResultsHandle CustomFunctions::error(const std::vector<EvalResultValue>& arguments,
                                         std::shared_ptr<Resources> /*scope*/)
{
    return message(arguments, "error", true);
}

EvalResultsHandle CustomFunctions::info(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> /*scope*/)
{
    return message(arguments, "info", false);
}

EvalResultsHandle CustomFunctions::message(const std::vector<EvalResultValue>& arguments,
                                           const char* name, bool isError) const
{
    // The text is formatted at compile time, so the instruction carries the finished string.
    auto result = makeEvalResults();
    const std::string text = formatMessageArguments(arguments, name);
    result->addAsm(asmCommands_->message(text, isError));
    return result;
}

std::string CustomFunctions::formatMessageArguments(const std::vector<EvalResultValue>& arguments,
                                                    const std::string& name)
{
    const std::string formatText = arguments.front().value.toString();
    // The field limit is checked before boost parses the string.
    if (!formatFieldsWithinLimit(formatText)) {
        throw badFormat(name);
    }
    boost::format formatter;
    try {
        // All error bits are enabled, so bad directives and argument counts that do not match
        // throw instead of being skipped.
        formatter.exceptions(boost::io::all_error_bits);
        formatter.parse(formatText);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throw badFormat(name);
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        feedArgument(formatter, arguments[i], name, static_cast<int64_t>(i));
    }
    try {
        return formatter.str();
    } catch (const boost::io::too_few_args&) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFormatNeedsMoreArguments, name), ArgumentSet::of(0));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throw badFormat(name, ArgumentSet::range(0, static_cast<int64_t>(arguments.size())));
    }
}

}  // namespace velora
