// Increment, decrement and the conditional expression.

#include "codegen/Compiler.hpp"

namespace velora {

Compiler::Result Compiler::evalIncrement(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("operator ++");
}

Compiler::Result Compiler::evalDecrement(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("operator --");
}

Compiler::Result Compiler::evalConditional(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("the conditional expression");
}

}  // namespace velora
