#pragma once

#include "frontend/CallShape.hpp"
#include "support/MessageException.hpp"

#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace velora {

// A math function refused its arguments.
class MathCompilerException : public MessageException {
public:
    explicit MathCompilerException(std::string message) : MessageException(std::move(message), "MathCompiler Exception")
    {
    }
};

// The math functions of the language (sqrt, log, max, pow, ...), evaluated
// at compile time on doubles. No instruction is ever emitted for them. The
// function tables are shared by every compile and thread.
class MathCompiler {
public:
    using UnaryFunction = double (*)(double);
    // True when the argument lies outside the function's domain.
    using DomainCheck = bool (*)(double);
    using ListFunction = double (*)(const std::vector<double>&);

    // The function's value. Throws MathCompilerException: 136 for a
    // one-argument function given another count, 137 for pow without exactly
    // two, 135 when an argument is outside the domain or the result is not a
    // number, 215 for an unknown name.
    double call(const std::string& name, const std::vector<double>& arguments) const;

    // A one-argument function with count 1, or a list function with count
    // at least 1; with anyCount, whether the name is a math function at all.
    bool isFunction(const std::string& name, std::size_t count, bool anyCount) const;

    // The kinds and counts of arguments a math function takes, as the call
    // checks them before any value: compile-time numbers only, and pow two
    // of them. Empty for any other name.
    static CallShape shapeOf(const std::string& name);
};

}  // namespace velora
