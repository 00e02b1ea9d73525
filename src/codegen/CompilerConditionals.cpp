// if, if-else and the cases of a switch.

#include "codegen/Compiler.hpp"

namespace velora {

Compiler::Result Compiler::evalIf(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("if");
}

Compiler::Result Compiler::evalIfElse(const ExpressionPtr& /*node*/, const Scope& /*scope*/)
{
    return unsupported("if-else");
}

std::vector<Compiler::Result> Compiler::evalCases(const ExpressionPtr& /*body*/, const Scope& /*switchScope*/,
                                                  const Result& /*switchValue*/)
{
    unsupported("case");
    return {};
}

void Compiler::evalCaseItem(const ExpressionPtr& /*caseNode*/, std::vector<Result>& /*cases*/,
                            const Scope& /*switchScope*/, const Result& /*switchValue*/)
{
    unsupported("case");
}

Compiler::Result Compiler::evalCase(const ExpressionPtr& /*caseNode*/, const Scope& /*scope*/)
{
    return unsupported("case");
}

}  // namespace velora
