// The return statement. A user call is expanded in place, so a return hands
// its value to the enclosing function's scope (or, for a var function, to
// the call's return register) and jumps to the label that closes the
// innermost expansion.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableFront.hpp"

namespace velora {

namespace {

bool isCompileTime(VarType type)
{
    return type == VarType::eCONST || type == VarType::eCVAR;
}

// Whether a function returning `functionType` takes a value of `valueType`.
bool acceptsReturnValue(VarType functionType, VarType valueType)
{
    switch (functionType) {
    case VarType::eVAR:
        return valueType == VarType::eVAR || isCompileTime(valueType);
    case VarType::eCONST:
    case VarType::eCVAR:
        return isCompileTime(valueType);
    case VarType::eSTRING:
        return valueType == VarType::eSTRING;
    case VarType::eWAVE:
        return valueType == VarType::eWAVE || valueType == VarType::eSTRING;
    default:
        return false;
    }
}

}  // namespace

Compiler::Result Compiler::evalReturn(const ExpressionPtr& node, const Scope& scope)
{
    const VarType functionType = scope->getReturnType();
    auto result = makeEvalResults();
    const ExpressionPtr valueNode = node->children.empty() ? nullptr : node->children[0];

    if (!valueNode) {
        if (functionType != VarType::eVOID) {
            error(ErrorMessages::format(msg::kMissingReturnValue, varTypeName(functionType)), -1);
            return makeEvalResults();
        }
        if (buildTexts) {
            result->text = "return";
        }
    } else {
        const Result value = evaluate(valueNode, scope);
        if (!value) {
            error(ErrorMessages::text(msg::kInvalidReturnArgument), -1);
            return result;
        }
        result->takeAsmList(value);
        if (buildTexts) {
            result->text = "return " + value->text;
        }

        const VarType valueType = value->getVarType();
        const bool returnsValue = functionType == VarType::eVAR || functionType == VarType::eCONST ||
                                  functionType == VarType::eCVAR || functionType == VarType::eSTRING ||
                                  functionType == VarType::eWAVE;
        if (!returnsValue) {
            error(ErrorMessages::format(msg::kUnexpectedReturnValue, varTypeName(valueType)), -1);
            return makeEvalResults();
        } else if (!acceptsReturnValue(functionType, valueType)) {
            error(ErrorMessages::format(msg::kWrongReturnType, varTypeName(functionType), varTypeName(valueType)), -1);
            return makeEvalResults();
        } else {
            returnValue(*result, *value, functionType, scope);
        }
    }

    if (!returnLabels.empty()) {
        result->addAsm(asmCommands->BRZ(returnLabels.back(), false));
    }
    result->returned = true;
    return result;
}

void Compiler::returnValue(EvalResults& result, const EvalResults& value, VarType functionType, const Scope& scope)
{
    const VarType valueType = value.getVarType();
    const Value returned = value.getValue();
    // Only being unbound passes through a return: the call's value is the
    // function's type, not the kind of what its body returned.
    const ValueKind kind = unboundOrNone(value.getValueKind());
    if (functionType == VarType::eVAR) {
        const AsmRegister target(scope->getReturnRegister());
        result.addAsmList(valueType == VarType::eVAR ? asmCommands->ADDI(target, value.values.back().reg, int32_t{0})
                                                     : asmCommands->ADDI(target, kR0, asmCommands->valueToInt(returned)));
    } else if (functionType == VarType::eWAVE && valueType == VarType::eSTRING) {
        // A string names a wave; one passed on from a string parameter names
        // none yet, and the call that binds it looks it up.
        const std::string wave = returned.toString();
        if (!isUnbound(kind) && !wavetableFront->hasWaveform(wave)) {
            error(ErrorMessages::format(msg::kNoWaveformNamed, wave), -1);
        } else {
            result.setKindValue(VarType::eWAVE, kind, returned);
            scope->setReturnValue(returned, kind);
        }
    } else {
        // A returned wave stays tied to the names it came from, and a value
        // that waits for a call stays unbound through the return.
        const uint32_t identity = value.values.back().identity;
        result.setKindValue(VarType::eCONST, kind, returned);
        result.values.back().identity = identity;
        scope->setReturnValue(returned, kind, identity);
    }
}

}  // namespace velora
