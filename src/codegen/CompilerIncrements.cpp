// Increment, decrement and the conditional expression.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "codegen/DryRunGuard.hpp"
#include "codegen/OperatorOperands.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "frontend/ResourcesException.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

using namespace operands;

namespace {

// x++ and ++x (step 1, msg::kCannotIncrement) or x-- and --x (step -1, msg::kCannotDecrement).
// The postfix form has its operand on the left, the prefix form on the
// right; the other side is empty.
Compiler::Result stepVariable(Compiler& compiler, const Compiler::Result& left, const Compiler::Result& right,
                              const Compiler::Scope& scope, int32_t step, int messageId)
{
    // Both sides are dereferenced without a check, so every caller must pass non-null results; the
    // unused side is an empty result, not null.
    const EvalResults& l = *left;
    const EvalResults& r = *right;
    AsmCommands& asmCommands = compiler.commands();
    auto result = makeEvalResults();
    // The message id comes from the caller, so increment and decrement share this refusal and it
    // names the operand's type and text.
    const auto refuse = [&](const EvalResults& operand) {
        compiler.error(ErrorMessages::format(messageId, varTypeName(operand.getVarType()), operand.text), -1);
    };
    // A compile-time variable holds a double afterwards, whatever it held.
    const auto store = [&](const EvalResults& operand, double value) {
        try {
            // If `setCvar` throws a ResourcesException, the refusal is reported instead, and the
            // caller still returns the value it computed.
            scope->setCvar(operand.text, value, ValueKind::eNONE);
        } catch (const ResourcesException&) {
            refuse(operand);
        }
    };

    // The left side is tested before the right, so the postfix form is chosen first. For `x++`
    // with x holding 5, `old` receives 5, x becomes 6, and the expression yields the register
    // holding 5.
    if (isVar(l)) {
        // The expression is the old value; the variable changes in place.
        const AsmRegister variable = registerOf(l);
        result->takeAsmList(l);
        const AsmRegister old(Resources::newRegister());
        result->setRegister(VarType::eVAR, old);
        result->addAsmList(asmCommands.ADDI(old, variable, 0));
        result->addAsmList(asmCommands.ADDI(variable, variable, step));
        return result;
    }
    // Prefix makes no copy: the result is the variable's own register after the add, so `++x`
    // yields the stepped value.
    if (isVar(r)) {
        const AsmRegister variable = registerOf(r);
        result->takeAsmList(r);
        result->setRegister(VarType::eVAR, variable);
        result->addAsmList(asmCommands.ADDI(variable, variable, step));
        return result;
    }
    // Compile-time postfix keeps the old value as the result and stores the stepped one. A cvar
    // holding 3 under `x--` yields 3 and then holds 2.0.
    if (l.isVarType(VarType::eCVAR)) {
        const double old = l.getValue().toDouble();
        result->setTypedValue(VarType::eCVAR, Value(old));
        store(l, old + step);
        return result;
    }
    // Compile-time prefix stores first and yields the stepped value: a cvar holding 3 under `++x`
    // yields 4.
    if (r.isVarType(VarType::eCVAR)) {
        const double updated = r.getValue().toDouble() + step;
        store(r, updated);
        result->setTypedValue(VarType::eCVAR, Value(updated));
        return result;
    }
    // Neither side is a var or a cvar. A side with a type is refused; if both have no type, no
    // error is reported and the empty result is returned.
    if (l.getVarType() != VarType::eNOTYPE) {
        refuse(l);
    } else if (r.getVarType() != VarType::eNOTYPE) {
        refuse(r);
    }
    return result;
}

// The value of one branch of a run-time conditional moved into the result
// register; false (after msg::kCannotModifyDependingOnVar) for a value no register can hold.
bool moveBranchValue(Compiler& compiler, EvalResults& result, const Compiler::Result& branch, AsmRegister target)
{
    // A missing branch emits nothing and counts as success, so the target register is not written
    // on that path.
    if (!branch) {
        return true;
    }
    AsmCommands& asmCommands = compiler.commands();
    if (isVar(*branch)) {
        result.takeAsmList(branch);
        result.addAsmList(asmCommands.ADDI(target, registerOf(*branch), 0));
        return true;
    }
    // A compile-time value is loaded as an immediate added to R0. A constant 7 becomes `ADDI
    // target, R0, 7`.
    if (isCompileTime(*branch)) {
        result.takeAsmList(branch);
        result.addAsmList(asmCommands.ADDI(target, kR0, asmCommands.valueToInt(branch->getValue())));
        return true;
    }
    compiler.error(ErrorMessages::format(msg::kCannotModifyDependingOnVar, varTypeName(branch->getVarType())), -1);
    return false;
}

std::string textOf(const Compiler::Result& result)
{
    // A missing result gives empty text, so the joined conditional text keeps its separators.
    return result ? result->text : std::string();
}

}  // namespace

Compiler::Result Compiler::evalIncrement(const Result& left, const Result& right, const Scope& scope)
{
    return stepVariable(*this, left, right, scope, 1, msg::kCannotIncrement);
}

Compiler::Result Compiler::evalDecrement(const Result& left, const Result& right, const Scope& scope)
{
    return stepVariable(*this, left, right, scope, -1, msg::kCannotDecrement);
}

Compiler::Result Compiler::evalConditional(const ExpressionPtr& node, const Scope& scope)
{
    // Missing children give null, so a conditional with fewer than three children evaluates null
    // branches instead of reading past the end.
    const auto child = [&node](std::size_t index) {
        return index < node->children.size() ? node->children[index] : nullptr;
    };
    const Result condition = evaluate(child(0), scope);
    if (!condition || !(isVar(*condition) || isCompileTime(*condition))) {
        error(ErrorMessages::text(msg::kConditionalNeedsVarCvarOrConst), -1);
        return makeEvalResults();
    }

    if (isVar(*condition)) {
        const std::string elseLabel = Resources::newLabel("else");
        const std::string endLabel = Resources::newLabel("end");
        auto result = makeEvalResults();
        result->takeAsmList(condition);
        // The placeholder branch goes first, and its node becomes the result's node.
        const Asm branch = asmCommands->placeholderBranch();
        result->node = branch.node;
        result->addAsm(branch);
        // The layout is: condition code, placeholder, jump to `elseLabel` when false, the true
        // value, a jump to `endLabel`, the false value, then `endLabel`.
        result->addAsmList(branchIfFalse(condition, elseLabel));

        // Either value may run, so neither may change compile-time state.
        const Scope trueScope = scope->createChild("if");
        trueScope->setScopeKind(ScopeKind::Branch);
        const Result whenTrue = evaluate(child(1), trueScope);
        const Scope falseScope = scope->createChild("else");
        falseScope->setScopeKind(ScopeKind::Branch);
        const Result whenFalse = evaluate(child(2), falseScope);

        // One register is written on both paths, so the result holds the chosen value wherever
        // control arrives.
        const AsmRegister value(Resources::newRegister());
        result->setRegister(VarType::eVAR, value);
        // On failure, all code collected so far is dropped and an empty result is returned.
        if (!moveBranchValue(*this, *result, whenTrue, value)) {
            return makeEvalResults();
        }
        result->addAsm(asmCommands->BRZ(endLabel, false));
        result->addAsm(asmCommands->label(elseLabel));
        if (!moveBranchValue(*this, *result, whenFalse, value)) {
            return makeEvalResults();
        }
        result->addAsm(asmCommands->label(endLabel));
        if (buildTexts) {
            result->text = "(" + condition->text + ") ? " + textOf(whenTrue) + " : " + textOf(whenFalse);
        }
        return result;
    }

    // Compile-time choice: the value not taken is evaluated first, for its
    // messages, with its compile-time effects discarded.
    const bool takeTrue = condition->getValue().toInt() != 0;
    const auto evaluateBranch = [&](std::size_t index) {
        // Each branch gets a fresh child scope that is not marked Branch, so the taken branch's
        // compile-time changes stay.
        return evaluate(child(index), scope->createChild(index == 1 ? "if" : "else"));
    };
    Result notTaken;
    {
        // The braces end the dry run before the taken branch is evaluated. The branch not taken
        // still supplies its text and numbers.
        DryRunGuard dryRun(*scope);
        notTaken = evaluateBranch(takeTrue ? 2 : 1);
    }
    const Result taken = evaluateBranch(takeTrue ? 1 : 2);
    // Only a missing taken branch fails; a missing branch not taken just leaves its part of the
    // text empty.
    if (!taken) {
        return makeEvalResults();
    }

    auto result = makeEvalResults();
    result->takeAsmList(condition);
    // The chosen value's records run, whatever its kind: a call that yields
    // a constant still has its effects.
    result->takeAsmList(taken);
    result->node = taken->node;
    // A run-time value is copied into a fresh register, so the result does not share the branch's
    // register.
    if (isVar(*taken)) {
        const AsmRegister value(Resources::newRegister());
        result->addAsmList(asmCommands->ADDI(value, registerOf(*taken), 0));
        result->setRegister(VarType::eVAR, value);
    } else {
        result->setKindValue(taken->getVarType(), taken->getValueKind(), taken->getValue());
    }
    // The two results are put back in source order for the text. For example, with a true
    // condition, child 2 was the dry run and fills the text after ':'.
    const Result& whenTrue = takeTrue ? taken : notTaken;
    const Result& whenFalse = takeTrue ? notTaken : taken;
    if (buildTexts) {
        result->text = "(" + condition->text + ") ? " + textOf(whenTrue) + " : " + textOf(whenFalse);
    }
    return result;
}

}  // namespace velora
