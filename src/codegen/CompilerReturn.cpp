// The return statement.

#include "codegen/Compiler.hpp"

namespace velora {

Compiler::Result Compiler::evalReturn(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("return");
}

}  // namespace velora
