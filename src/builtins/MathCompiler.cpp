/*
 * Evaluates the language's math functions on doubles from two tables: one-argument functions, each
 * with its own domain check, and list functions that take the whole argument list. call searches
 * the unary table first, then the list table, and checks the count and domain before evaluating.
 * It refuses any NaN result. isFunction and shapeOf answer from the same tables, so the checks
 * made before a call agree with what call accepts.
 */
#include "builtins/MathCompiler.hpp"

#include "support/ErrorMessages.hpp"
#include "support/MessageIds.hpp"
#include "support/NameIndex.hpp"
#include "support/NeverDestroyed.hpp"

#include <cmath>
#include <functional>
#include <limits>

namespace velora {

namespace {

// The domain check of functions defined on every real. Infinities and NaN pass here and are left
// to the result check.
bool never(double)
{
    return false;
}

// The comparisons are written so that a NaN argument passes them; the result
// check in MathCompiler::call refuses what it gives.
bool outsideUnitInterval(double x)
{
    return x > 1 || x < -1;
}

// acosh(1) is 0 and passes, while 0.5 is refused.
bool belowOne(double x)
{
    return x < 1;
}

// The end points are refused too, since atanh(±1) is infinite.
bool outsideOpenUnitInterval(double x)
{
    return x >= 1 || x <= -1;
}

// Zero passes: the logarithms of 0 are minus infinity.
bool negative(double x)
{
    return x < 0;
}

// Taken through natural logarithms, so logBase2(8) is about 3, and 0 gives minus infinity.
double logBase2(double x)
{
    return std::log(x) / std::log(2.0);
}

double signOf(double x)
{
    // Never gives 0: sign(0.0) is 1 and sign(-0.0) is -1.
    return std::copysign(1.0, x);
}

// Halves away from zero.
double roundHalfAway(double x)
{
    // 2.5 rounds to 3 and -2.5 to -3.
    return std::round(x);
}

double sumOf(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double value : values) {
        sum += value;
    }
    return sum;
}

double average(const std::vector<double>& values)
{
    // An empty list gives 0 / 0, a NaN that call refuses.
    return sumOf(values) / static_cast<double>(values.size());
}

// Among equal values the first stays.
template <typename Better>
double best(const std::vector<double>& values, Better better)
{
    // NaN never replaces a result, because every comparison with it is false. max(3, NaN, 5) is 5,
    // but max(NaN, 5) stays NaN and is refused by call.
    if (values.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double result = values.front();
    for (double value : values) {
        if (better(value, result)) {
            result = value;
        }
    }
    return result;
}

double maximum(const std::vector<double>& values)
{
    return best(values, [](double a, double b) { return a > b; });
}

double minimum(const std::vector<double>& values)
{
    return best(values, [](double a, double b) { return a < b; });
}

double power(const std::vector<double>& values)
{
    // pow sits in the list table and checks its own count. pow(-8, 0.5) gives NaN and is refused
    // by the result check.
    if (values.size() != 2) {
        throw MathCompilerException(ErrorMessages::format(msg::kFunctionAcceptsTwoArguments, "pow"));
    }
    return std::pow(values[0], values[1]);
}

struct Unary {
    MathCompiler::UnaryFunction value;
    MathCompiler::DomainCheck outsideDomain;
};

// The function tables, built once per process and only read afterwards.
struct MathTables {
    NameIndex<Unary> unaryFunctions;
    NameIndex<MathCompiler::ListFunction> listFunctions;
};

const MathTables& mathTables()
{
    // Built on the first call; a function-local static is initialized once even under threads.
    // "log" and "log10" both use base 10, and "ln" is the natural logarithm.
    static const NeverDestroyed<MathTables> tables{MathTables{
        {
            {"abs", {[](double x) { return std::fabs(x); }, never}},
            {"acos", {[](double x) { return std::acos(x); }, outsideUnitInterval}},
            {"acosh", {[](double x) { return std::acosh(x); }, belowOne}},
            {"asin", {[](double x) { return std::asin(x); }, outsideUnitInterval}},
            {"asinh", {[](double x) { return std::asinh(x); }, never}},
            {"atan", {[](double x) { return std::atan(x); }, never}},
            {"atanh", {[](double x) { return std::atanh(x); }, outsideOpenUnitInterval}},
            {"cos", {[](double x) { return std::cos(x); }, never}},
            {"cosh", {[](double x) { return std::cosh(x); }, never}},
            {"exp", {[](double x) { return std::exp(x); }, never}},
            {"ln", {[](double x) { return std::log(x); }, negative}},
            {"log", {[](double x) { return std::log10(x); }, negative}},
            {"log2", {logBase2, negative}},
            {"log10", {[](double x) { return std::log10(x); }, negative}},
            {"sign", {signOf, never}},
            {"sin", {[](double x) { return std::sin(x); }, never}},
            {"sinh", {[](double x) { return std::sinh(x); }, never}},
            // A negative argument gives NaN, which the result check refuses.
            {"sqrt", {[](double x) { return std::sqrt(x); }, never}},
            {"tan", {[](double x) { return std::tan(x); }, never}},
            {"tanh", {[](double x) { return std::tanh(x); }, never}},
            {"ceil", {[](double x) { return std::ceil(x); }, never}},
            {"round", {roundHalfAway, never}},
            {"floor", {[](double x) { return std::floor(x); }, never}},
        },
        {{"avg", average}, {"max", maximum}, {"min", minimum}, {"pow", power}, {"sum", sumOf}},
    }};
    return *tables;
}

}  // namespace

double MathCompiler::call(const std::string& name, const std::vector<double>& arguments) const
{
    const auto& [unaryFunctions, listFunctions] = mathTables();
    double result = 0.0;
    if (const Unary* unary = unaryFunctions.find(name)) {
        if (arguments.size() != 1) {
            throw MathCompilerException(ErrorMessages::format(msg::kFunctionAcceptsOneArgument, name));
        }
        if (unary->outsideDomain(arguments.front())) {
            throw MathCompilerException(ErrorMessages::format(msg::kInvalidArgument, name));
        }
        result = unary->value(arguments.front());
    } else if (const MathCompiler::ListFunction* list = listFunctions.find(name)) {
        // A list function gets every argument, including an empty vector.
        result = (*list)(arguments);
    } else {
        throw MathCompilerException(ErrorMessages::format(msg::kUnknownFunction, name));
    }
    // A NaN would pass every later ordered range check (a < lo || a > hi is
    // false for it) and reach the instructions as garbage: refuse it here.
    if (std::isnan(result)) {
        throw MathCompilerException(ErrorMessages::format(msg::kInvalidArgument, name));
    }
    return result;
}

// For a list name, a count of 1 passes even for pow, which call then refuses.
bool MathCompiler::isFunction(const std::string& name, std::size_t count, bool anyCount) const
{
    const auto& [unaryFunctions, listFunctions] = mathTables();
    if (unaryFunctions.find(name) != nullptr) {
        return anyCount || count == 1;
    }
    if (listFunctions.find(name) != nullptr) {
        return anyCount || count >= 1;
    }
    return false;
}

namespace {

// Every argument, with no upper limit, must be of the constant kind.
constexpr ShapeStep kOnlyConstants =
    argumentKinds(0, ShapeStep::kNoLimit, kConstantKind, {msg::kFunctionExpectsOnlyConst, Wording::Name});
// The dispatch calls a one-argument function with one argument only.
constexpr ShapeStep kUnaryShape[] = {kOnlyConstants,
                                     argumentCount(1, 1, {msg::kFunctionAcceptsOneArgument, Wording::Name})};
constexpr ShapeStep kListShape[] = {kOnlyConstants};
constexpr ShapeStep kPowShape[] = {kOnlyConstants,
                                   argumentCount(2, 2, {msg::kFunctionAcceptsTwoArguments, Wording::Name})};

}  // namespace

CallShape MathCompiler::shapeOf(const std::string& name)
{
    const auto& [unaryFunctions, listFunctions] = mathTables();
    if (unaryFunctions.find(name) != nullptr) {
        return kUnaryShape;
    }
    // pow is checked before the list table, where it also lives, so that it gets its own
    // two-argument count instead of the list shape's open count.
    if (name == "pow") {
        return kPowShape;
    }
    if (listFunctions.find(name) != nullptr) {
        return kListShape;
    }
    return {};
}

}  // namespace velora
