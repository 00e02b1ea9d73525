// Arithmetic operators and constant folding.

#include "codegen/Compiler.hpp"

namespace velora {

Compiler::Result Compiler::evalPlus(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("operator +");
}

Compiler::Result Compiler::evalMinus(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("operator -");
}

Compiler::Result Compiler::evalMultiply(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("operator *");
}

Compiler::Result Compiler::evalDivide(const Result& /*left*/, const Result& /*right*/)
{
    return unsupported("operator /");
}

Compiler::Result Compiler::evalModulo(const Result& /*left*/, const Result& /*right*/)
{
    return unsupported("operator %");
}

Compiler::Result Compiler::constMultiply(const Result& /*registerOperand*/, const Result& /*constOperand*/,
                                         const Scope& /*scope*/)
{
    return unsupported("operator *");
}

Compiler::Result Compiler::evalNegate(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("unary -");
}

}  // namespace velora
