#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/FormatFieldLimit.hpp"
#include "support/ErrorMessages.hpp"

#include <boost/format.hpp>

#include <cmath>
#include <new>

namespace velora {

namespace {

// Position in messages: the format string is argument 1.
CustomFunctionsException wrongType(const EvalResultValue& argument, const std::string& name, std::size_t position)
{
    return CustomFunctionsException(
        ErrorMessages::format(msg::kInvalidArgumentType, varTypeName(argument.varType), name, position, "string"));
}

// The format string is the call's argument 0.
CustomFunctionsValueException badFormat(const std::string& name)
{
    return CustomFunctionsValueException(ErrorMessages::format(msg::kFormatNotUnderstood, name), 0);
}

// Integral numbers print without a fraction and suit integer directives;
// they are fed in 64 bits so that values beyond the int range print as
// written instead of wrapping.
void feedNumber(boost::format& formatter, const Value& value, const std::string& name)
{
    const double x = value.toDouble();
    if (!std::isfinite(x) || x != std::round(x)) {
        formatter % x;
        return;
    }
    // 2^63: the first double beyond int64_t.
    constexpr double kInt64Limit = 9223372036854775808.0;
    if (x < -kInt64Limit || x >= kInt64Limit) {
        throw badFormat(name);
    }
    formatter % static_cast<int64_t>(x);
}

void feedArgument(boost::format& formatter, const EvalResultValue& argument, const std::string& name)
{
    try {
        if (argument.varType == VarType::eSTRING) {
            formatter % argument.value.toString();
        } else {
            feedNumber(formatter, argument.value, name);
        }
    } catch (const boost::io::too_many_args&) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFormatNeedsFewerArguments, name));
    } catch (const CustomFunctionsValueException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throw badFormat(name);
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
    auto result = makeEvalResults();
    const std::string text = formatMessageArguments(arguments, name);
    result->addAsm(asmCommands_->message(text, isError));
    return result;
}

std::string CustomFunctions::formatMessageArguments(const std::vector<EvalResultValue>& arguments,
                                                    const std::string& name)
{
    if (arguments.empty()) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionAcceptsOneArgument, name));
    }
    if (arguments.front().varType != VarType::eSTRING) {
        throw wrongType(arguments.front(), name, 1);
    }
    const std::string formatText = arguments.front().value.toString();
    if (!formatFieldsWithinLimit(formatText)) {
        throw badFormat(name);
    }
    boost::format formatter;
    try {
        formatter.exceptions(boost::io::all_error_bits);
        formatter.parse(formatText);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throw badFormat(name);
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const VarType type = arguments[i].varType;
        if (type != VarType::eSTRING && type != VarType::eCONST && type != VarType::eCVAR) {
            throw wrongType(arguments[i], name, i + 1);
        }
        feedArgument(formatter, arguments[i], name);
    }
    try {
        return formatter.str();
    } catch (const boost::io::too_few_args&) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFormatNeedsMoreArguments, name));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throw badFormat(name);
    }
}

}  // namespace velora
