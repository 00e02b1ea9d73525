// Comparison operators.

#include "codegen/Compiler.hpp"

namespace velora {

Compiler::Result Compiler::evalGreater(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("comparison >");
}

Compiler::Result Compiler::evalLess(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("comparison <");
}

Compiler::Result Compiler::evalEqual(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/)
{
    return unsupported("comparison ==");
}

}  // namespace velora
