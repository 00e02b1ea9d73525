// Bitwise and logical operators: & | && || ! ~.
//
// && and || are the bitwise & and | of two 0/1 truths; there is no
// short-circuit at run time. A compile-time truth that decides the result
// alone (false for &, true for |) makes the result compile-time, but the
// other operand's records are still kept for their effects. Only a left
// operand that decides && or || at compile time cuts the right one off, as
// in C: the right operand is then a dry run that reports its errors and
// takes its numbers, but leaves neither code nor effects.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "codegen/DryRunGuard.hpp"
#include "codegen/OperatorOperands.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "frontend/VarTypeException.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

using namespace operands;

namespace {

std::string typeName(const EvalResults& operand)
{
    return varTypeName(operand.getVarType());
}

bool isBoolConstant(const EvalResults& operand)
{
    return isCompileTime(operand) && operand.getValueKind() == ValueKind::eBOOL;
}

enum class Bitwise { And, Or };

}  // namespace

// The shared frame of & and |. A compile-time truth operand either decides
// the result (`decisive`: false for &, true for |) or leaves the other
// operand's truth as the result.
static Compiler::Result evalBitwise(Compiler& compiler, Bitwise operation, const Compiler::Result& left,
                                    const Compiler::Result& right, const Compiler::Scope& scope)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;
    AsmCommands& asmCommands = compiler.commands();
    const bool isAnd = operation == Bitwise::And;

    // var op truth, or truth op var: `known` is the compile-time truth.
    const bool truthRight = isVar(l) && isBoolConstant(r);
    const bool truthLeft = !truthRight && isBoolConstant(l) && isVar(r);
    if (truthRight || truthLeft) {
        const EvalResults& known = truthRight ? r : l;
        const Compiler::Result& other = truthRight ? left : right;
        const bool decisive = known.getValue().toBool() != isAnd;
        if (decisive) {
            auto result = withCode(l, r);
            result->setKindValue(known.getVarType(), ValueKind::eBOOL, known.getValue());
            return result;
        }
        const Compiler::Result normalised = compiler.logicOperands(other, scope);
        auto result = makeEvalResults();
        if (truthRight) {
            result->takeAsmList(normalised);
            result->takeAsmList(r);
        } else {
            result->takeAsmList(l);
            result->takeAsmList(normalised);
        }
        result->setKindValueRegister(VarType::eVAR,
                                     mergeValueKinds(normalised->getValueKind(), known.getValueKind()), Value(),
                                     registerOf(*normalised));
        return result;
    }

    const auto immediate = [&](AsmRegister target, AsmRegister source, const Value& value) {
        return isAnd ? asmCommands.ANDI(target, source, value) : asmCommands.ORI(target, source, value);
    };
    const ValueKind kind = mergeValueKinds(l.getValueKind(), r.getValueKind());
    if (isVar(l) && isCompileTime(r)) {
        auto result = withCode(l, r);
        const AsmRegister target(Resources::newRegister());
        result->addAsmList(immediate(target, registerOf(l), r.getValue()));
        result->setKindValueRegister(VarType::eVAR, kind, Value(), target);
        return result;
    }
    if (isCompileTime(l) && isVar(r)) {
        auto result = withCode(l, r);
        const AsmRegister target(Resources::newRegister());
        result->addAsmList(immediate(target, registerOf(r), l.getValue()));
        result->setKindValueRegister(VarType::eVAR, kind, Value(), target);
        return result;
    }
    if (isVar(l) && isVar(r)) {
        auto result = withCode(l, r);
        const AsmRegister target(Resources::newRegister());
        result->addAsmList(asmCommands.ADDI(target, registerOf(l), 0));
        result->addAsm(isAnd ? asmCommands.ANDR(target, registerOf(r)) : asmCommands.ORR(target, registerOf(r)));
        result->setKindValueRegister(VarType::eVAR, kind, Value(), target);
        return result;
    }
    if (isCompileTime(l) && isCompileTime(r)) {
        const int32_t a = l.getValue().toInt();
        const int32_t b = r.getValue().toInt();
        if (a < 0 || b < 0) {
            compiler.error(ErrorMessages::format(msg::kBitwiseNegativeOperands, a, b), -1);
        }
        return folded(l, r, Value(int32_t{isAnd ? (a & b) : (a | b)}));
    }
    compiler.error(
        ErrorMessages::format(isAnd ? msg::kCannotBitwiseAnd : msg::kCannotBitwiseOr, typeName(l), typeName(r)), -1);
    return makeEvalResults();
}

Compiler::Result Compiler::evalAnd(const Result& left, const Result& right, const Scope& scope)
{
    return evalBitwise(*this, Bitwise::And, left, right, scope);
}

Compiler::Result Compiler::evalOr(const Result& left, const Result& right, const Scope& scope)
{
    return evalBitwise(*this, Bitwise::Or, left, right, scope);
}

// The left truth is made first, so that its register and label numbers come
// first.
Compiler::Result Compiler::evalLogicalAnd(const Result& left, const Result& right, const Scope& scope)
{
    const Result leftTruth = logicOperands(left, scope);
    const Result rightTruth = logicOperands(right, scope);
    return evalAnd(leftTruth, rightTruth, scope);
}

Compiler::Result Compiler::evalLogicalOr(const Result& left, const Result& right, const Scope& scope)
{
    const Result leftTruth = logicOperands(left, scope);
    const Result rightTruth = logicOperands(right, scope);
    return evalOr(leftTruth, rightTruth, scope);
}

Compiler::Result Compiler::shortCircuit(const ExpressionPtr& node, const Result& left, const Scope& scope)
{
    const ExpressionOperator op = node->op;
    const ExpressionPtr rightNode = node->children.size() > 1 ? node->children[1] : nullptr;
    const bool isAnd = op == ExpressionOperator::eLOGICALAND;
    if ((!isAnd && op != ExpressionOperator::eLOGICALOR) || !left || left->valueCount() != 1 ||
        !(isCompileTime(*left) || left->isVarType(VarType::eSTRING))) {
        return nullptr;
    }
    const Result truth = logicOperands(left, scope);
    if (truth->valueCount() != 1 || truth->getValue().toBool() == isAnd) {
        return nullptr;
    }
    // The right operand still goes the whole way of the operator, so that it
    // takes its label and register numbers and reports its errors, but as a
    // dry run whose code is dropped.
    DryRunGuard dryRun(*scope);
    const Result right = rightNode ? evaluate(rightNode, scope) : makeEvalResults();
    if (!right) {
        return makeEvalResults();
    }
    try {
        combineVarTypes(left->getVarType(), right->getVarType());
    } catch (const VarTypeException& e) {
        error(e.what(), node->line);
        return makeEvalResults();
    }
    const Result rightTruth = logicOperands(right, scope);
    if (isAnd) {
        evalAnd(truth, rightTruth, scope);
    } else {
        evalOr(truth, rightTruth, scope);
    }
    truth->setKindValue(truth->getVarType(), ValueKind::eBOOL, truth->getValue());
    truth->text = left->text + " " + Expression::operatorName(op) + " " + right->text;
    return truth;
}

Compiler::Result Compiler::evalNot(const ExpressionPtr& node, const Scope& scope)
{
    const Result operand = evaluate(node->children.empty() ? nullptr : node->children[0], scope);
    if (!operand) {
        error(ErrorMessages::format(msg::kOnlyConstOrVarLogicallyInverted, valueKindName(ValueKind::eNONE)), -1);
        return makeEvalResults();
    }
    if (isVar(*operand)) {
        const AsmRegister source = registerOf(*operand);
        const AsmRegister inverted(Resources::newRegister());
        const std::string zero = Resources::newLabel("nzero");
        const std::string end = Resources::newLabel("end");
        operand->addAsm(asmCommands->clearRegister(inverted));
        operand->addAsm(asmCommands->BRZ(source, zero, false));
        operand->addAsm(asmCommands->BRZ(end, false));
        operand->addAsm(asmCommands->label(zero));
        operand->addAsm(asmCommands->setRegisterOne(inverted));
        operand->addAsm(asmCommands->label(end));
        operand->setRegister(VarType::eVAR, inverted);
        return operand;
    }
    if (isCompileTime(*operand)) {
        operand->setConstValue(Value(int32_t{operand->getValue().toInt() == 0 ? 1 : 0}));
        return operand;
    }
    if (operand->isVarTypeOneOf(VarType::eWAVE, VarType::eSTRING)) {
        operand->setConstValue(Value(int32_t{operand->getValue().toString().empty() ? 1 : 0}));
        return operand;
    }
    error(ErrorMessages::format(msg::kOnlyConstOrVarLogicallyInverted, typeName(*operand)), -1);
    return operand;
}

Compiler::Result Compiler::evalInvert(const ExpressionPtr& node, const Scope& scope)
{
    const Result operand = evaluate(node->children.empty() ? nullptr : node->children[0], scope);
    if (!operand) {
        error(ErrorMessages::format(msg::kOnlyConstOrVarInverted, valueKindName(ValueKind::eNONE)), -1);
        return makeEvalResults();
    }
    if (isVar(*operand)) {
        // -1 - x is the bitwise complement of x.
        const AsmRegister source = registerOf(*operand);
        const AsmRegister inverted(Resources::newRegister());
        operand->addAsmList(asmCommands->ADDI(inverted, kR0, -1));
        operand->addAsm(asmCommands->SUBR(inverted, source));
        operand->setRegister(VarType::eVAR, inverted);
        return operand;
    }
    if (isCompileTime(*operand)) {
        const int32_t k = operand->getValue().toInt();
        if (k < 0) {
            error(ErrorMessages::format(msg::kBitwiseNegativeOperand, k), -1);
        }
        operand->setConstValue(Value(int32_t{~k}));
        return operand;
    }
    error(ErrorMessages::format(msg::kOnlyConstOrVarInverted, typeName(*operand)), -1);
    return operand;
}

}  // namespace velora
