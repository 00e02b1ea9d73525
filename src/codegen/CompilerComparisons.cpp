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

#include <cfloat>
#include <cmath>

namespace velora {

using namespace operands;

namespace {

bool isNumber(const Value& value)
{
    return value.type() == ValueType::eINT || value.type() == ValueType::eDOUBLE;
}

// Numbers compare by value whatever their tags: a folded integer must equal
// the number literal with the same value.
bool foldedEqual(const Value& left, const Value& right)
{
    if (isNumber(left) && isNumber(right) && left.type() != right.type()) {
        return std::fabs(left.toDouble() - right.toDouble()) < DBL_EPSILON;
    }
    return left == right;
}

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
    AsmCommands& asmCommands = *compiler.asmCommands;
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
        result->setKindValue(VarType::eCVAR, ValueKind::eBOOL, truth(foldedEqual(l.getValue(), r.getValue())));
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
            result->addAsmList(asmCommands->ADDI(constant, AsmRegister(0), c));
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
        error(ErrorMessages::format(146, varTypeName(l.getVarType()), varTypeName(r.getVarType())), -1);
    }
    return result;
}

Compiler::Result Compiler::evalGreater(const Result& left, const Result& right, const Scope& /*scope*/)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;
    auto result = withCode(l, r);

    if (isCompileTime(l) && isCompileTime(r)) {
        result->setKindValue(combineVarTypes(l.getVarType(), r.getVarType()), ValueKind::eBOOL,
                             truth(l.getValue().toDouble() > r.getValue().toDouble()));
        return result;
    }
    if (isVar(l) && isCompileTime(r)) {
        const int32_t c = asmCommands->valueToInt(r.getValue());
        const AsmRegister difference(Resources::newRegister());
        const int32_t immediate = offsetImmediate(*this, 0, c, Overflow::Fails);
        result->addAsmList(asmCommands->ADDI(difference, registerOf(l), immediate));
        appendTruth(*this, *result, difference, "true", Tail::OneWhenBranch, false);
    } else if (isCompileTime(l) && isVar(r)) {
        // c > x is x - c + 1 <= 0.
        const int32_t c = asmCommands->valueToInt(l.getValue());
        const AsmRegister difference(Resources::newRegister());
        const int32_t immediate = offsetImmediate(*this, 1, c, Overflow::Fails);
        result->addAsmList(asmCommands->ADDI(difference, registerOf(r), immediate));
        appendTruth(*this, *result, difference, "false", Tail::OneUnlessAboveZero, false);
    } else if (isVar(l) && isVar(r)) {
        const AsmRegister difference(Resources::newRegister());
        result->addAsmList(asmCommands->ADDI(difference, registerOf(l), 0));
        result->addAsm(asmCommands->SUBR(difference, registerOf(r)));
        appendTruth(*this, *result, difference, "true", Tail::OneWhenBranch, false);
    } else {
        error(ErrorMessages::format(146, varTypeName(l.getVarType()), varTypeName(r.getVarType())), -1);
    }
    return result;
}

Compiler::Result Compiler::evalLess(const Result& left, const Result& right, const Scope& /*scope*/)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;
    auto result = withCode(l, r);

    if (isCompileTime(l) && isCompileTime(r)) {
        result->setKindValue(combineVarTypes(l.getVarType(), r.getVarType()), ValueKind::eBOOL,
                             truth(l.getValue().toDouble() < r.getValue().toDouble()));
        return result;
    }
    if (isVar(l) && isCompileTime(r)) {
        // x < c is x - c + 1 <= 0.
        const int32_t c = asmCommands->valueToInt(r.getValue());
        const AsmRegister difference(Resources::newRegister());
        const int32_t immediate = offsetImmediate(*this, 1, c, Overflow::Fails);
        result->addAsmList(asmCommands->ADDI(difference, registerOf(l), immediate));
        appendTruth(*this, *result, difference, "false", Tail::OneUnlessAboveZero, false);
    } else if (isCompileTime(l) && isVar(r)) {
        const int32_t c = asmCommands->valueToInt(l.getValue());
        const AsmRegister difference(Resources::newRegister());
        const int32_t immediate = offsetImmediate(*this, 0, c, Overflow::Fails);
        result->addAsmList(asmCommands->ADDI(difference, registerOf(r), immediate));
        appendTruth(*this, *result, difference, "true", Tail::OneWhenBranch, false);
    } else if (isVar(l) && isVar(r)) {
        const AsmRegister difference(Resources::newRegister());
        result->addAsmList(asmCommands->ADDI(difference, registerOf(r), 0));
        result->addAsm(asmCommands->SUBR(difference, registerOf(l)));
        appendTruth(*this, *result, difference, "true", Tail::OneWhenBranch, false);
    } else {
        error(ErrorMessages::format(146, varTypeName(l.getVarType()), varTypeName(r.getVarType())), -1);
    }
    return result;
}

}  // namespace velora
