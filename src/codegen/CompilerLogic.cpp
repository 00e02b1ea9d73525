// Bitwise and logical operators.

#include "codegen/Compiler.hpp"

namespace velora {

Compiler::Result Compiler::evalAnd(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("operator &");
}

Compiler::Result Compiler::evalOr(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("operator |");
}

Compiler::Result Compiler::evalLogicalAnd(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("operator &&");
}

Compiler::Result Compiler::evalLogicalOr(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("operator ||");
}

Compiler::Result Compiler::evalNot(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("operator !");
}

Compiler::Result Compiler::evalInvert(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("operator ~");
}

}  // namespace velora
