// Operator dispatch: evaluates both operands of an eOPERATOR node and hands
// them to the operator's generator.

#include "codegen/Compiler.hpp"

#include "codegen/FlagGuard.hpp"
#include "frontend/Expression.hpp"
#include "frontend/VarTypeException.hpp"
#include "support/ErrorMessages.hpp"

#include <optional>

namespace velora {

namespace {
// Replaces a null generator result with a fresh empty one, so that callers can set its text
// without checking for null.
Compiler::Result orEmpty(Compiler::Result result)
{
    return result ? std::move(result) : makeEvalResults();
}
}  // namespace

// Checks the node, then evaluates the left operand. For && and || it lets the left operand decide
// before the right is evaluated. It then combines both operand types and handles ++, --, XOR and
// eNONE itself; every other operator goes to evalBinaryOperator. An empty result of the combined
// type stands for an operator with no generator.
Compiler::Result Compiler::evalOperator(const ExpressionPtr& node, const Scope& scope)
{
    // Most operators hand back their generator's result; a result of this
    // function's own is made only where it is the answer.
    if (!node) {
        error(ErrorMessages::text(msg::kEmptyOperation), -1);
        return makeEvalResults();
    }
    if (node->kind != ExpressionKind::eOPERATOR) {
        error(ErrorMessages::text(msg::kNoValidOperationType), node->line);
        return makeEvalResults();
    }

    // A missing child becomes null and later evaluates to an empty result, so a node with fewer
    // than two children still reaches the type check.
    const ExpressionPtr leftNode = node->children.size() > 0 ? node->children[0] : nullptr;
    const ExpressionPtr rightNode = node->children.size() > 1 ? node->children[1] : nullptr;
    const ExpressionOperator op = node->op;

    // A declaration with an initial value: the target becomes a declaration
    // of the declared type before it is evaluated.
    if (node->varType != VarType::eNOTYPE && op == ExpressionOperator::eASSIGN && leftNode) {
        // This writes into the syntax tree itself, so the declared type stays on the left child
        // after this call.
        leftNode->varType = node->varType;
    }

    // ++ and -- name their operand by its text in messages and stores.
    const bool stepping = op == ExpressionOperator::eINCREMENT || op == ExpressionOperator::eDECREMENT;
    // Operand texts are built when texts were already on, or for ++ and -- even when they were
    // off.
    const FlagGuard operandTexts(buildTexts, buildTexts || stepping);
    const Result left = leftNode ? evaluate(leftNode, scope) : makeEvalResults();
    if (op == ExpressionOperator::eLOGICALAND || op == ExpressionOperator::eLOGICALOR) {
        // A non-null result from shortCircuit means the right operand is never evaluated.
        if (Result decided = shortCircuit(node, left, scope)) {
            return decided;
        }
    }
    const Result right = rightNode ? evaluate(rightNode, scope) : makeEvalResults();
    // A failed operand already produced its own message, so none is added here.
    if (!left || !right) {
        return makeEvalResults();
    }

    VarType combined = VarType::eNOTYPE;
    try {
        // A type clash thrown as VarTypeException becomes an error at the operator's line rather
        // than leaving this function.
        combined = combineVarTypes(left->getVarType(), right->getVarType());
    } catch (const VarTypeException& e) {
        error(e.what(), node->line);
        return makeEvalResults();
    }

    switch (op) {
    case ExpressionOperator::eINCREMENT:
    case ExpressionOperator::eDECREMENT: {
        const bool increment = op == ExpressionOperator::eINCREMENT;
        Result result = orEmpty(increment ? evalIncrement(left, right, scope) : evalDecrement(left, right, scope));
        if (buildTexts) {
            // For ++, a left text "i" and an empty right text give "i++".
            result->text = left->text + right->text + (increment ? "++" : "--");
        }
        return result;
    }
    case ExpressionOperator::eXOR:
        // Line -1 attaches the message to no source line, unlike the eNONE case, which uses the
        // node's line.
        error(ErrorMessages::text(msg::kXorNotSupported), -1);
        return makeEvalResults(combined);
    case ExpressionOperator::eNONE:
        error(ErrorMessages::text(msg::kOperationWithoutOperator), node->line);
        return makeEvalResults(combined);
    default:
        break;
    }
    std::optional<Result> applied = evalBinaryOperator(node, left, right, scope);
    // Nullopt comes only from operators that evalBinaryOperator's switch lacks.
    if (!applied) {
        return makeEvalResults(combined);
    }
    Result result = orEmpty(std::move(*applied));
    if (buildTexts) {
        // Left text, operator name and right text are joined with single spaces.
        result->text = left->text + " " + Expression::operatorName(op) + " " + right->text;
    }
    return result;
}

// Maps each binary operator to its generator. <=, >= and != have no generator of their own: they
// invert the result of >, < and ==. Divide and modulo take no scope, and assign also receives the
// node.
std::optional<Compiler::Result> Compiler::evalBinaryOperator(const ExpressionPtr& node, const Result& left,
                                                             const Result& right, const Scope& scope)
{
    switch (node->op) {
    case ExpressionOperator::ePLUS:
        return evalPlus(left, right, scope);
    case ExpressionOperator::eMINUS:
        return evalMinus(left, right, scope);
    case ExpressionOperator::eMULTIPLY:
        return evalMultiply(left, right, scope);
    case ExpressionOperator::eDIVIDE:
        return evalDivide(left, right);
    case ExpressionOperator::eMODULO:
        return evalModulo(left, right);
    case ExpressionOperator::eSHIFTRIGHT:
        return evalShift(left, right, scope, true);
    case ExpressionOperator::eSHIFTLEFT:
        return evalShift(left, right, scope, false);
    case ExpressionOperator::eGREATER:
        return evalGreater(left, right, scope);
    case ExpressionOperator::eLESS:
        return evalLess(left, right, scope);
    case ExpressionOperator::eLESSEQUAL:
        // a <= b is generated as the inverse of a > b.
        return invertCondition(evalGreater(left, right, scope), scope);
    case ExpressionOperator::eGREATEREQUAL:
        return invertCondition(evalLess(left, right, scope), scope);
    case ExpressionOperator::eEQUAL:
        return evalEqual(left, right, scope);
    case ExpressionOperator::eNOTEQUAL:
        return invertCondition(evalEqual(left, right, scope), scope);
    case ExpressionOperator::eAND:
        return evalAnd(left, right, scope);
    case ExpressionOperator::eOR:
        return evalOr(left, right, scope);
    case ExpressionOperator::eLOGICALAND:
        return evalLogicalAnd(left, right, scope);
    case ExpressionOperator::eLOGICALOR:
        return evalLogicalOr(left, right, scope);
    case ExpressionOperator::eASSIGN:
        return evalAssign(left, right, node, scope);
    default:
        return std::nullopt;
    }
}

}  // namespace velora
