// Operator dispatch: evaluates both operands of an eOPERATOR node and hands
// them to the operator's generator.

#include "codegen/Compiler.hpp"

#include "frontend/Expression.hpp"
#include "frontend/VarTypeException.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

namespace {
Compiler::Result orEmpty(Compiler::Result result)
{
    return result ? std::move(result) : std::make_shared<EvalResults>();
}
}  // namespace

Compiler::Result Compiler::evalOperator(const ExpressionPtr& node, const Scope& scope)
{
    auto result = std::make_shared<EvalResults>();
    if (!node) {
        error(ErrorMessages::text(msg::kEmptyOperation), -1);
        return result;
    }
    if (node->kind != ExpressionKind::eOPERATOR) {
        error(ErrorMessages::text(msg::kNoValidOperationType), node->line);
        return result;
    }

    const ExpressionPtr leftNode = node->children.size() > 0 ? node->children[0] : nullptr;
    const ExpressionPtr rightNode = node->children.size() > 1 ? node->children[1] : nullptr;
    const ExpressionOperator op = node->op;

    // A declaration with an initial value: the target becomes a declaration
    // of the declared type before it is evaluated.
    if (node->varType != VarType::eNOTYPE && op == ExpressionOperator::eASSIGN && leftNode) {
        leftNode->varType = node->varType;
    }

    const Result left = leftNode ? evaluate(leftNode, scope) : std::make_shared<EvalResults>();
    if (Result decided = shortCircuit(node, left, scope)) {
        return decided;
    }
    const Result right = rightNode ? evaluate(rightNode, scope) : std::make_shared<EvalResults>();
    if (!left || !right) {
        return result;
    }

    try {
        result->setVarType(combineVarTypes(left->getVarType(), right->getVarType()));
    } catch (const VarTypeException& e) {
        error(e.what(), node->line);
        return result;
    }

    std::string symbol;
    switch (op) {
    case ExpressionOperator::ePLUS:
        result = evalPlus(left, right, scope);
        break;
    case ExpressionOperator::eMINUS:
        result = evalMinus(left, right, scope);
        break;
    case ExpressionOperator::eMULTIPLY:
        result = evalMultiply(left, right, scope);
        break;
    case ExpressionOperator::eDIVIDE:
        result = evalDivide(left, right);
        break;
    case ExpressionOperator::eMODULO:
        result = evalModulo(left, right);
        break;
    case ExpressionOperator::eSHIFTRIGHT:
        result = evalShift(left, right, scope, true);
        break;
    case ExpressionOperator::eSHIFTLEFT:
        result = evalShift(left, right, scope, false);
        break;
    case ExpressionOperator::eGREATER:
        result = evalGreater(left, right, scope);
        break;
    case ExpressionOperator::eLESS:
        result = evalLess(left, right, scope);
        break;
    case ExpressionOperator::eLESSEQUAL:
        result = invertCondition(evalGreater(left, right, scope), scope);
        break;
    case ExpressionOperator::eGREATEREQUAL:
        result = invertCondition(evalLess(left, right, scope), scope);
        break;
    case ExpressionOperator::eEQUAL:
        result = evalEqual(left, right, scope);
        break;
    case ExpressionOperator::eNOTEQUAL:
        result = invertCondition(evalEqual(left, right, scope), scope);
        break;
    case ExpressionOperator::eINCREMENT:
        result = evalIncrement(left, right, scope);
        result = orEmpty(result);
        result->text = left->text + right->text + "++";
        return result;
    case ExpressionOperator::eDECREMENT:
        result = evalDecrement(left, right, scope);
        result = orEmpty(result);
        result->text = left->text + right->text + "--";
        return result;
    case ExpressionOperator::eAND:
        result = evalAnd(left, right, scope);
        break;
    case ExpressionOperator::eOR:
        result = evalOr(left, right, scope);
        break;
    case ExpressionOperator::eXOR:
        error(ErrorMessages::text(msg::kXorNotSupported), -1);
        return result;
    case ExpressionOperator::eLOGICALAND:
        result = evalLogicalAnd(left, right, scope);
        break;
    case ExpressionOperator::eLOGICALOR:
        result = evalLogicalOr(left, right, scope);
        break;
    case ExpressionOperator::eASSIGN:
        result = evalAssign(left, right, node, scope);
        break;
    case ExpressionOperator::eNONE:
        error(ErrorMessages::text(msg::kOperationWithoutOperator), node->line);
        return result;
    default:
        return result;
    }
    result = orEmpty(result);
    result->text = left->text + " " + Expression::operatorName(op) + " " + right->text;
    return result;
}

}  // namespace velora
