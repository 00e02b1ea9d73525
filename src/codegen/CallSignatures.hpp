#pragma once

#include "asm/EvalResultsHandle.hpp"
#include "frontend/Expression.hpp"

#include <memory>
#include <string>
#include <vector>

namespace velora {

// Texts that key user functions: "(" + VarType names joined by ", " + ")".
// The Compiler's methods of the same names forward to these.

// The VarType names of a parameter node or parameter list; none for null.
std::vector<std::string> parameterTypeNames(ExpressionRef parameters);

// The signature of a definition; "()" without parameters.
std::string parameterSignature(ExpressionRef parameters);

// The signature of a call from its evaluated arguments. A call without an
// argument list (null) has the empty signature, without parentheses.
std::string argumentSignature(const EvalResultsHandle& arguments);

// One entry per argument: the variable's name when a plain variable was
// passed, the empty text otherwise.
std::vector<std::string> collectArgumentNames(ExpressionRef arguments);

}  // namespace velora
