// Comparison operators == > < (!=, <= and >= are their negations, made by
// the operator dispatcher).
//
// Two compile-time operands fold into an int 0/1. Otherwise the sequencer
// computes a difference register and turns its sign into a 0/1 register with
// one conditional branch.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "codegen/OperatorOperands.hpp"
#include "frontend/Resources.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

using namespace operands;

namespace {

Value truth(bool value)
{
    return Value(int32_t{value ? 1 : 0});
}

enum class Tail {
    // Rt = 1 exactly when the difference is zero (brz) or above zero (brgz).
    OneWhenBranch,
    // Rt = 1 exactly when the difference is zero or below.
    OneUnlessAboveZero,
};

}  // namespace

// Appends the sign test of the difference register and makes the result the
// 0/1 register.
static void appendTruth(Compiler& compiler, EvalResults& result, AsmRegister difference, const std::string& prefix,
                        Tail tail, bool branchOnZero)
{
    AsmCommands& asmCommands = compiler.commands();
    const std::string label = Resources::newLabel(prefix);
    const AsmRegister truthRegister(Resources::newRegister());
    if (tail == Tail::OneWhenBranch) {
        result.addAsm(asmCommands.setRegisterOne(truthRegister));
        result.addAsm(branchOnZero ? asmCommands.BRZ(difference, label, false)
                                   : asmCommands.BRGZ(difference, label, false));
        result.addAsm(asmCommands.clearRegister(truthRegister));
    } else {
        result.addAsm(asmCommands.clearRegister(truthRegister));
        result.addAsm(asmCommands.BRGZ(difference, label, false));
        result.addAsm(asmCommands.setRegisterOne(truthRegister));
    }
    result.addAsm(asmCommands.label(label));
    result.setKindValueRegister(VarType::eVAR, ValueKind::eBOOL, Value(), truthRegister);
}

Compiler::Result Compiler::evalEqual(const Result& left, const Result& right, const Scope& /*scope*/)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;
    auto result = withCode(l, r);

    if (isCompileTime(l) && isCompileTime(r)) {
        result->setKindValue(VarType::eCVAR, ValueKind::eBOOL, truth(numbersEqual(l.getValue(), r.getValue())));
        return result;
    }
    if (isVar(l) && isCompileTime(r)) {
        const double number = r.getValue().toDouble();
        const int32_t c = asmCommands->valueToInt(r.getValue());
        const AsmRegister difference(Resources::newRegister());
        if (number > 2147483647.0 && number < 4294967295.0) {
            // The negation of such a constant has no 32-bit form.
            const AsmRegister constant(Resources::newRegister());
            result->addAsmList(asmCommands->ADDI(difference, registerOf(l), 0));
            result->addAsmList(asmCommands->ADDI(constant, kR0, c));
            result->addAsm(asmCommands->SUBR(difference, constant));
        } else {
            const int32_t immediate = offsetImmediate(*this, 0, c, Overflow::Wraps);
            result->addAsmList(asmCommands->ADDI(difference, registerOf(l), immediate));
        }
        appendTruth(*this, *result, difference, "true", Tail::OneWhenBranch, true);
    } else if (isCompileTime(l) && isVar(r)) {
        const int32_t c = asmCommands->valueToInt(l.getValue());
        const AsmRegister difference(Resources::newRegister());
        const int32_t immediate = offsetImmediate(*this, 0, c, Overflow::Wraps);
        result->addAsmList(asmCommands->ADDI(difference, registerOf(r), immediate));
        appendTruth(*this, *result, difference, "true", Tail::OneWhenBranch, true);
    } else if (isVar(l) && isVar(r)) {
        const AsmRegister difference(Resources::newRegister());
        result->addAsmList(asmCommands->ADDI(difference, registerOf(l), 0));
        result->addAsm(asmCommands->SUBR(difference, registerOf(r)));
        appendTruth(*this, *result, difference, "true", Tail::OneWhenBranch, true);
    } else {
        error(ErrorMessages::format(msg::kCannotCompare, varTypeName(l.getVarType()), varTypeName(r.getVarType())), -1);
    }
    return result;
}

// a > b, or b < a: the same code with the operands' roles exchanged. The
// code of both operands and the fold's type still follow the source order.
static Compiler::Result evalOrdering(Compiler& compiler, const EvalResults& left, const EvalResults& right,
                                     bool greater)
{
    const EvalResults& high = greater ? left : right;
    const EvalResults& low = greater ? right : left;
    AsmCommands& asmCommands = compiler.commands();
    auto result = withCode(left, right);

    if (isCompileTime(left) && isCompileTime(right)) {
        result->setKindValue(combineVarTypes(left.getVarType(), right.getVarType()), ValueKind::eBOOL,
                             truth(high.getValue().toDouble() > low.getValue().toDouble()));
        return result;
    }
    if (isVar(high) && isCompileTime(low)) {
        // x > c is x - c > 0.
        const int32_t c = asmCommands.valueToInt(low.getValue());
        const AsmRegister difference(Resources::newRegister());
        const int32_t immediate = offsetImmediate(compiler, 0, c, Overflow::Fails);
        result->addAsmList(asmCommands.ADDI(difference, registerOf(high), immediate));
        appendTruth(compiler, *result, difference, "true", Tail::OneWhenBranch, false);
    } else if (isCompileTime(high) && isVar(low)) {
        // c > x is x - c + 1 <= 0.
        const int32_t c = asmCommands.valueToInt(high.getValue());
        const AsmRegister difference(Resources::newRegister());
        const int32_t immediate = offsetImmediate(compiler, 1, c, Overflow::Fails);
        result->addAsmList(asmCommands.ADDI(difference, registerOf(low), immediate));
        appendTruth(compiler, *result, difference, "false", Tail::OneUnlessAboveZero, false);
    } else if (isVar(high) && isVar(low)) {
        const AsmRegister difference(Resources::newRegister());
        result->addAsmList(asmCommands.ADDI(difference, registerOf(high), 0));
        result->addAsm(asmCommands.SUBR(difference, registerOf(low)));
        appendTruth(compiler, *result, difference, "true", Tail::OneWhenBranch, false);
    } else {
        compiler.error(
            ErrorMessages::format(msg::kCannotCompare, varTypeName(left.getVarType()), varTypeName(right.getVarType())),
            -1);
    }
    return result;
}

Compiler::Result Compiler::evalGreater(const Result& left, const Result& right, const Scope& /*scope*/)
{
    return evalOrdering(*this, *left, *right, true);
}

Compiler::Result Compiler::evalLess(const Result& left, const Result& right, const Scope& /*scope*/)
{
    return evalOrdering(*this, *left, *right, false);
}

}  // namespace velora
