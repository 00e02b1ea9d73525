// Arithmetic operators and constant folding: + - * / % and unary minus.
//
// Two compile-time operands fold into a double Value; a var operand makes
// register code into a fresh register; a wave operand becomes a call of the
// waveform generator.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "codegen/OperatorOperands.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableFront.hpp"

#include <cmath>

namespace velora {

using namespace operands;

namespace {

// Names the operand's var type, for the "cannot add/subtract/…" messages the operators report when
// no case of theirs matches.
std::string typeName(const EvalResults& operand)
{
    return varTypeName(operand.getVarType());
}

}  // namespace

// Cases are tried in order, and the first match wins. A var with a compile-time operand becomes
// one immediate add into a fresh register. Two compile-time operands fold. Two strings join. Waves
// go to the waveform generator's "add". Anything else is an error, and an empty result is
// returned.
Compiler::Result Compiler::evalPlus(const Result& left, const Result& right, const Scope& /*scope*/)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;

    if (isVar(l) && isCompileTime(r)) {
        auto result = withCode(l, r);
        const AsmRegister sum(Resources::newRegister());
        // The constant goes in as an immediate, so x + 3 becomes one ADDI of 3 into sum. The
        // register of x is left as it was.
        result->addAsmList(asmCommands->ADDI(sum, registerOf(l), asmCommands->valueToInt(r.getValue())));
        result->setRegister(VarType::eVAR, sum);
        return result;
    }
    if (isCompileTime(l) && isVar(r)) {
        auto result = withCode(l, r);
        const AsmRegister sum(Resources::newRegister());
        result->addAsmList(asmCommands->ADDI(sum, registerOf(r), asmCommands->valueToInt(l.getValue())));
        result->setRegister(VarType::eVAR, sum);
        return result;
    }
    // ADDI with 0 first copies l into the fresh register, and ADDR then adds r into that copy.
    // Because of this, the registers of both operands keep their values.
    if (isVar(l) && isVar(r)) {
        auto result = withCode(l, r);
        const AsmRegister sum(Resources::newRegister());
        result->addAsmList(asmCommands->ADDI(sum, registerOf(l), 0));
        result->addAsm(asmCommands->ADDR(sum, registerOf(r)));
        result->setRegister(VarType::eVAR, sum);
        return result;
    }
    if (isCompileTime(l) && isCompileTime(r)) {
        return folded(l, r, Value(l.getValue().toDouble() + r.getValue().toDouble()));
    }
    // The kind of the joined string is merged from both operands' kinds. Its value is the left
    // text followed by the right text.
    if (l.isVarType(VarType::eSTRING) && r.isVarType(VarType::eSTRING)) {
        auto result = withCode(l, r);
        result->setKindValue(VarType::eSTRING, mergeValueKinds(l.getValueKind(), r.getValueKind()),
                             Value(l.getValue().toString() + r.getValue().toString()));
        return result;
    }
    if (isWave(l) && isWave(r)) {
        return callWaveformGenerator("add", left, right);
    }
    // When either operand is an argument, no constant wave is made, so no table entry is built for
    // it.
    if (isWave(l) && isCompileTime(r)) {
        if (isArgument(l)) {
            return left;
        }
        if (isArgument(r)) {
            return unboundWave(l, r);
        }
        // The constant becomes a wave of the left wave's length, looked up by the wave's name, so
        // the generator adds the two sample by sample. For example, w + 0.5 adds 0.5 to every
        // sample of w.
        const int32_t length = wavetableFront->getWaveformLength(l.getValue().toString());
        const Result constant = constantWave(length, r.getValue().toDouble());
        return callWaveformGenerator("add", left, constant);
    }
    if (isCompileTime(l) && isWave(r)) {
        if (isArgument(r)) {
            return right;
        }
        if (isArgument(l)) {
            return unboundWave(l, r);
        }
        const int32_t length = wavetableFront->getWaveformLength(r.getValue().toString());
        const Result constant = constantWave(length, l.getValue().toDouble());
        return callWaveformGenerator("add", constant, right);
    }
    // No line is given, so the message takes the line being evaluated.
    error(ErrorMessages::format(msg::kCannotAdd, typeName(l), typeName(r)), -1);
    return makeEvalResults();
}

// This has the same case order as evalPlus. Wave subtraction is built from scaling by -1 and
// "add", since no subtract call of the generator is used here.
Compiler::Result Compiler::evalMinus(const Result& left, const Result& right, const Scope& /*scope*/)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;

    if (isVar(l) && isCompileTime(r)) {
        auto result = withCode(l, r);
        const int32_t c = asmCommands->valueToInt(r.getValue());
        const AsmRegister difference(Resources::newRegister());
        // The immediate passed to ADDI is whatever offsetImmediate makes of c under
        // Overflow::Wraps, not c itself.
        const int32_t immediate = offsetImmediate(*this, 0, c, Overflow::Wraps);
        result->addAsmList(asmCommands->ADDI(difference, registerOf(l), immediate));
        result->setRegister(VarType::eVAR, difference);
        return result;
    }
    if (isCompileTime(l) && isVar(r)) {
        auto result = withCode(l, r);
        const AsmRegister difference(Resources::newRegister());
        // For 10 - x, difference is first loaded with 10 (the ADDI is based on kR0), and SUBR then
        // takes x away. The register of x stays unchanged.
        result->addAsmList(asmCommands->ADDI(difference, kR0, l.getValue()));
        result->addAsm(asmCommands->SUBR(difference, registerOf(r)));
        result->setRegister(VarType::eVAR, difference);
        return result;
    }
    if (isVar(l) && isVar(r)) {
        auto result = withCode(l, r);
        const AsmRegister difference(Resources::newRegister());
        result->addAsmList(asmCommands->ADDI(difference, registerOf(l), 0));
        result->addAsm(asmCommands->SUBR(difference, registerOf(r)));
        result->setRegister(VarType::eVAR, difference);
        return result;
    }
    if (isCompileTime(l) && isCompileTime(r)) {
        return folded(l, r, Value(l.getValue().toDouble() - r.getValue().toDouble()));
    }
    if (isWave(l) && isWave(r)) {
        // a - b is computed as a + (-1 · b).
        const Result negated = scaleWave(-1, right);
        return callWaveformGenerator("add", left, negated);
    }
    if (isWave(l) && isCompileTime(r)) {
        if (isArgument(l)) {
            return left;
        }
        if (isArgument(r)) {
            return unboundWave(l, r);
        }
        const int32_t length = wavetableFront->getWaveformLength(l.getValue().toString());
        const Result constant = constantWave(length, -r.getValue().toDouble());
        return callWaveformGenerator("add", left, constant);
    }
    if (isCompileTime(l) && isWave(r)) {
        if (isArgument(r)) {
            return right;
        }
        if (isArgument(l)) {
            return unboundWave(l, r);
        }
        const int32_t length = wavetableFront->getWaveformLength(r.getValue().toString());
        // c - w is computed as a constant wave of c, of w's length, plus w scaled by -1.
        const Result negated = scaleWave(-1, right);
        const Result constant = constantWave(length, l.getValue().toDouble());
        return callWaveformGenerator("add", constant, negated);
    }
    error(ErrorMessages::format(msg::kCannotSubtract, typeName(l), typeName(r)), -1);
    return makeEvalResults();
}

// A var with a compile-time factor goes to constMultiply, which always takes the register operand
// first. A compile-time factor with a wave is a scale call, whichever side the factor is on.
Compiler::Result Compiler::evalMultiply(const Result& left, const Result& right, const Scope& scope)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;

    if (isVar(l) && isCompileTime(r)) {
        return constMultiply(left, right, scope);
    }
    if (isCompileTime(l) && isVar(r)) {
        return constMultiply(right, left, scope);
    }
    if (isCompileTime(l) && isCompileTime(r)) {
        return folded(l, r, Value(l.getValue().toDouble() * r.getValue().toDouble()));
    }
    if (isWave(l) && isWave(r)) {
        return callWaveformGenerator("multiply", left, right);
    }
    if (isCompileTime(l) && isWave(r)) {
        return callScale(left, right);
    }
    if (isWave(l) && isCompileTime(r)) {
        return callScale(right, left);
    }
    error(ErrorMessages::format(msg::kCannotMultiply, typeName(l), typeName(r)), -1);
    return makeEvalResults();
}

// The sequencer has no multiply instruction: the product is built from the
// bits of the factor by shifting and adding, highest bit first.
Compiler::Result Compiler::constMultiply(const Result& registerOperand, const Result& constOperand,
                                         const Scope& /*scope*/)
{
    const double factor = constOperand->getValue().toDouble();
    // Only whole, non-negative factors can be built from shifts and adds. A factor such as 2.5 or
    // -3 is refused here.
    if (factor != std::floor(factor) || factor < 0) {
        error(ErrorMessages::text(msg::kVarMultipliedByNatural), -1);
        return makeEvalResults();
    }
    // When either operand is an argument, the register operand is returned unchanged, and no
    // shift-and-add code is made.
    if (isArgument(*registerOperand) || isArgument(*constOperand)) {
        return registerOperand;
    }
    // The cast keeps the low 32 bits of the factor as unsigned. The loop below reads all 32 of
    // them.
    const auto bits = static_cast<uint32_t>(constOperand->getValue().toInt());
    const AsmRegister product(Resources::newRegister());
    const AsmRegister source = registerOf(*registerOperand);
    auto result = withCode(*registerOperand, *constOperand);
    result->setRegister(VarType::eVAR, product);

    // x * 0 clears the product register, since the bit loop would emit nothing for it.
    if (bits == 0) {
        result->addAsm(asmCommands->clearRegister(product));
        return result;
    }
    bool started = false;
    // Take factor 5 (binary 101) with source s. Bits 31 to 3 emit nothing. Bit 2 copies s. Bit 1
    // shifts. Bit 0 shifts and then adds s. The product is therefore s shifted twice plus s, which
    // is 4s + s.
    for (int bit = 31; bit >= 0; --bit) {
        // Once the product has started, every lower bit shifts the partial product first. A set
        // bit is added only after that shift.
        if (started) {
            result->addAsm(asmCommands->SSL(product));
        }
        if ((bits >> bit) & 1u) {
            if (started) {
                result->addAsm(asmCommands->ADDR(product, source));
            } else {
                result->addAsmList(asmCommands->ADDI(product, source, 0));
                started = true;
            }
        }
    }
    return result;
}

// Division makes no register code at all, so any var operand is refused. Only compile-time folding
// and wave scaling remain.
Compiler::Result Compiler::evalDivide(const Result& left, const Result& right)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;

    if (isVar(l) || isVar(r)) {
        error(ErrorMessages::text(msg::kVarDivisionNotSupported), -1);
        return makeEvalResults();
    }
    if (isCompileTime(l) && isCompileTime(r)) {
        // An unbound divisor is no zero: the call divides by the bound value.
        if (isArgument(r)) {
            return folded(l, r, Value(0.0));
        }
        const double divisor = r.getValue().toDouble();
        // A zero divisor is reported rather than folded, so no infinity reaches later stages.
        if (divisor == 0.0) {
            error(ErrorMessages::text(msg::kDivisionByZero), -1);
            return makeEvalResults();
        }
        return folded(l, r, Value(l.getValue().toDouble() / divisor));
    }
    if (isWave(l) && isCompileTime(r)) {
        if (isArgument(r)) {
            return unboundWave(l, r);
        }
        const double divisor = r.getValue().toDouble();
        if (divisor == 0.0) {
            error(ErrorMessages::text(msg::kDivisionByZero), -1);
            return makeEvalResults();
        }
        // The wave is scaled by the reciprocal of the divisor. For example, w / 4 becomes a scale
        // of w by 0.25.
        auto reciprocal = makeEvalResults();
        reciprocal->setConstDouble(1.0 / divisor);
        return callScale(reciprocal, left);
    }
    if (isCompileTime(l) && isWave(r)) {
        error(ErrorMessages::text(msg::kCannotDivideConstByWave), -1);
        return makeEvalResults();
    }
    error(ErrorMessages::format(msg::kCannotDivide, typeName(l), typeName(r)), -1);
    return makeEvalResults();
}

// Modulo exists only between compile-time operands. Vars and waves fall through to the error
// below.
Compiler::Result Compiler::evalModulo(const Result& left, const Result& right)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;

    if (isCompileTime(l) && isCompileTime(r)) {
        if (isArgument(r)) {
            return folded(l, r, Value(0.0));
        }
        const double divisor = r.getValue().toDouble();
        // fmod by zero is not a number, which would later become an
        // arbitrary integer.
        if (divisor == 0.0) {
            error(ErrorMessages::text(msg::kDivisionByZero), -1);
            return makeEvalResults();
        }
        // std::fmod keeps the sign of the dividend. For example, -7 % 3 folds to -1, and 7.5 % 2
        // folds to 1.5.
        return folded(l, r, Value(std::fmod(l.getValue().toDouble(), divisor)));
    }
    error(ErrorMessages::format(msg::kCannotModulo, typeName(l), typeName(r)), -1);
    return makeEvalResults();
}

// The operand is changed in place and returned, for the var and compile-time cases alike.
Compiler::Result Compiler::evalNegate(const ExpressionPtr& node, const Scope& scope)
{
    // A minus with no child evaluates nothing. That null result is reported as the kind "none"
    // below.
    const Result operand = evaluate(node->children.empty() ? nullptr : node->children[0], scope);
    if (!operand) {
        error(ErrorMessages::format(msg::kOnlyConstOrVarNegated, valueKindName(ValueKind::eNONE)), -1);
        return makeEvalResults();
    }
    if (isVar(*operand)) {
        const AsmRegister negated(Resources::newRegister());
        const AsmRegister source = registerOf(*operand);
        // The new register is cleared and the source is then subtracted from it, giving 0 - x. The
        // register of x keeps its value.
        operand->addAsm(asmCommands->clearRegister(negated));
        operand->addAsm(asmCommands->SUBR(negated, source));
        operand->setRegister(VarType::eVAR, negated);
        return operand;
    }
    if (isCompileTime(*operand)) {
        // The folded value replaces the operand's own, so -(3) leaves the same result holding -3.
        operand->setConstDouble(-operand->getValue().toDouble());
        return operand;
    }
    if (isWave(*operand)) {
        // A wave is negated by scaling it by -1 through the generator.
        return scaleWave(-1, operand);
    }
    error(ErrorMessages::format(msg::kOnlyConstOrVarNegated, typeName(*operand)), -1);
    return operand;
}

}  // namespace velora
