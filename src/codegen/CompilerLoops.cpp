// Loops: for, while, do-while and repeat, unrolled where the condition is
// known at compile time.

#include "codegen/Compiler.hpp"

namespace velora {

Compiler::Result Compiler::evalFor(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("for");
}

Compiler::Result Compiler::evalWhile(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("while");
}

Compiler::Result Compiler::evalDoWhile(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("do-while");
}

Compiler::Result Compiler::evalRepeat(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("repeat");
}

}  // namespace velora
