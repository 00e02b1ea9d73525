// Booleans from operands, their negation, and the jumps that conditions take.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "frontend/Resources.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

namespace {

// The register of an operand's last value; R0 when it has none.
AsmRegister operandRegister(const EvalResults& operand)
{
    return operand.values.empty() ? kR0 : operand.values.back().reg;
}

// True only for exactly one value of kind bool. Such an operand already holds 0 or 1, so
// logicOperands and invertCondition pass it through without emitting code.
bool isBoolean(const EvalResults& operand)
{
    return operand.valueCount() == 1 && operand.values.front().valueKind == ValueKind::eBOOL;
}

}  // namespace

// Turns any operand into a 0/1 boolean of the same var type, except that a string gives a const. A
// null operand gives an empty result rather than an error. The operand's own code is kept ahead of
// any test this adds.
Compiler::Result Compiler::logicOperands(const Result& operand, const Scope& /*scope*/)
{
    if (!operand) {
        return makeEvalResults();
    }
    if (isBoolean(*operand)) {
        return operand;
    }
    auto result = makeEvalResults();
    result->takeAsmList(operand);
    const VarType type = operand->getVarType();
    switch (type) {
    case VarType::eVAR: {
        const AsmRegister boolean(Resources::newRegister());
        const std::string label = Resources::newLabel("bool");
        // The fresh register starts at 0. The BRZ skips the store of 1 when the operand's register
        // is zero, so an operand of 5 gives 1 and an operand of 0 gives 0.
        result->addAsmList(asmCommands->ADDI(boolean, kR0, AsmValue(int32_t{0})));
        result->addAsm(asmCommands->BRZ(operandRegister(*operand), label, false));
        result->addAsmList(asmCommands->ADDI(boolean, kR0, AsmValue(int32_t{1})));
        result->addAsm(asmCommands->label(label));
        result->setKindValueRegister(VarType::eVAR, ValueKind::eBOOL, Value(), boolean);
        break;
    }
    case VarType::eCONST:
    case VarType::eCVAR:
        // Any nonzero integer value folds to 1 with no code emitted; for example, 7 gives 1.
        result->setTypedValue(type, Value(int32_t{operand->getValue().toInt() != 0 ? 1 : 0}));
        break;
    case VarType::eSTRING:
        // A string is true exactly when it is non-empty, and is folded to a const whatever its
        // source.
        result->setTypedValue(VarType::eCONST, Value(int32_t{operand->getValue().toString().empty() ? 0 : 1}));
        break;
    default:
        error(ErrorMessages::format(msg::kNotABooleanExpression, varTypeName(type)), -1);
        break;
    }
    return result;
}

Compiler::Result Compiler::invertCondition(const Result& condition, const Scope& scope)
{
    if (!condition) {
        return makeEvalResults();
    }
    // The operand is normalised first so that the XNORI and the XOR below only ever see 0 or 1.
    Result result = isBoolean(*condition) ? condition : logicOperands(condition, scope);
    const VarType type = result->getVarType();
    switch (type) {
    case VarType::eVAR: {
        const AsmRegister inverted(Resources::newRegister());
        // xnor with ...11110 turns 0/1 into 1/0.
        result->addAsmList(asmCommands->XNORI(inverted, operandRegister(*result), AsmValue(int32_t{-2})));
        result->setRegister(VarType::eVAR, inverted);
        break;
    }
    case VarType::eCONST:
    case VarType::eCVAR:
        // XOR with 1 flips the normalised value: 1 becomes 0 and 0 becomes 1.
        result->setTypedValue(type, Value(int32_t{result->getValue().toInt() ^ 1}));
        break;
    default:
        error(ErrorMessages::format(msg::kCannotInvertType, varTypeName(type)), -1);
        break;
    }
    return result;
}

// A null or valueless condition emits nothing, so no jump is taken. A compile-time true condition
// becomes the register-less BRZ, the same form evalIfElse uses to jump past the else body. A
// compile-time false condition emits nothing and falls through.
std::vector<Asm> Compiler::branchIfTrue(const Result& condition, const std::string& label)
{
    if (!condition || condition->values.empty()) {
        return {};
    }
    switch (condition->getVarType()) {
    case VarType::eVAR:
        return {asmCommands->BRNZ(operandRegister(*condition), label, false)};
    case VarType::eCONST:
    case VarType::eCVAR:
        if (condition->getValue().toInt() != 0) {
            return {asmCommands->BRZ(label, false)};
        }
        return {};
    default:
        error(ErrorMessages::text(msg::kInvalidBranchArgument), -1);
        return {};
    }
}

// The mirror of branchIfTrue, which evalIf and evalIfElse use to skip a body. A var jumps when its
// register is zero, a compile-time zero always jumps, and a compile-time nonzero value emits
// nothing.
std::vector<Asm> Compiler::branchIfFalse(const Result& condition, const std::string& label)
{
    if (!condition || condition->values.empty()) {
        return {};
    }
    switch (condition->getVarType()) {
    case VarType::eVAR:
        return {asmCommands->BRZ(operandRegister(*condition), label, false)};
    case VarType::eCONST:
    case VarType::eCVAR:
        if (condition->getValue().toInt() == 0) {
            return {asmCommands->BRZ(label, false)};
        }
        return {};
    default:
        error(ErrorMessages::text(msg::kInvalidBranchArgument), -1);
        return {};
    }
}

}  // namespace velora
