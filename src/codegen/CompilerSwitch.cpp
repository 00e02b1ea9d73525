// The switch statement.

#include "codegen/Compiler.hpp"

namespace velora {

Compiler::Result Compiler::evalSwitch(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("switch");
}

}  // namespace velora
