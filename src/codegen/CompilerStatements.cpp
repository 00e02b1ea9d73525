// The statement dispatcher: eCOMMAND nodes by their command.

#include "codegen/Compiler.hpp"

#include "frontend/Expression.hpp"
#include "support/CompilerException.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

Compiler::Result Compiler::evalCommand(const ExpressionPtr& node, const Scope& scope)
{
    // Returns null for an absent slot instead of indexing past the end, so a unary plus with no
    // operand hands null to evaluate.
    auto child = [&node](std::size_t index) {
        return index < node->children.size() ? node->children[index] : nullptr;
    };
    switch (node->command) {
    case ExpressionCommand::eIF:
        return evalIf(node, scope);
    case ExpressionCommand::eIFELSE:
        return evalIfElse(node, scope);
    case ExpressionCommand::eSWITCH:
        return evalSwitch(node, scope);
    case ExpressionCommand::eCASE:
        // A case label that reaches the dispatcher is outside any switch; it throws instead of
        // reporting, which ends the evaluation.
        throw CompilerException(ErrorMessages::text(msg::kCaseOutsideSwitch));
    case ExpressionCommand::eFOR:
        return evalFor(node, scope);
    case ExpressionCommand::eWHILE:
        return evalWhile(node, scope);
    case ExpressionCommand::eDOWHILE:
        return evalDoWhile(node, scope);
    case ExpressionCommand::eREPEAT:
        return evalRepeat(node, scope);
    case ExpressionCommand::eCONDEXPR:
        return evalConditional(node, scope);
    case ExpressionCommand::eCONTINUE:
        // Continue and break are reported at the node's own line and give an empty result, so
        // compiling goes on and further messages can still be collected.
        error(ErrorMessages::format(msg::kStatementNotSupported, "continue"), node->line);
        return std::make_shared<EvalResults>();
    case ExpressionCommand::eBREAK:
        error(ErrorMessages::format(msg::kStatementNotSupported, "break"), node->line);
        return std::make_shared<EvalResults>();
    case ExpressionCommand::eRETURN:
        return evalReturn(node, scope);
    case ExpressionCommand::eNEG:
        return evalNegate(node, scope);
    case ExpressionCommand::ePOS:
        // Unary plus changes nothing, so the operand's own result is returned unchanged.
        return evaluate(child(0), scope);
    case ExpressionCommand::eINV:
        return evalInvert(node, scope);
    case ExpressionCommand::eNOT:
        return evalNot(node, scope);
    case ExpressionCommand::eNOCMD:
        // Reported at -1, the line being evaluated, because a node without a command carries no
        // line worth naming.
        error(ErrorMessages::text(msg::kExpectedCommand), -1);
        return std::make_shared<EvalResults>();
    // Any other command gives an empty result with no message.
    default:
        return std::make_shared<EvalResults>();
    }
}

}  // namespace velora
