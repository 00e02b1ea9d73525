// Declaration lists, assignment, wave element access and argument lists.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/GraphLinks.hpp"
#include "asm/Node.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/ValueConversions.hpp"
#include "image/WaveformFront.hpp"
#include "support/CompilerException.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"

namespace velora {

namespace {

bool isCompileTime(VarType type)
{
    return type == VarType::eCONST || type == VarType::eCVAR;
}

// The interned name of an assignment's target, when the tree interned it;
// the same node as assignmentTargetName reads.
const Symbol* assignmentTargetSymbol(const Compiler::ExpressionPtr& assignment, bool elementTarget)
{
    const Compiler::ExpressionPtr targetNode = assignment->children.empty() ? nullptr : assignment->children[0];
    if (!targetNode) {
        return nullptr;
    }
    if (elementTarget && !targetNode->children.empty() && targetNode->children[0]) {
        return targetNode->children[0]->symbol();
    }
    return targetNode->symbol();
}

// Appends the results of one list item to the list's result, and its text
// when texts are built.
// The item's code is taken over (moved when nobody else holds the item).
void appendItem(EvalResults& list, const Compiler::Result& item, bool first, bool withText)
{
    list.takeAsmList(item);
    list.values.append(item->values);
    list.returned = list.returned || item->returned;
    if (withText) {
        list.text += first ? "" : ", ";
        list.text += item->text;
    }
}

// The head of a node chain followed by another chain (either may be null).
std::shared_ptr<Node> chainNodes(const std::shared_ptr<Node>& first, const std::shared_ptr<Node>& second)
{
    if (!first) {
        return second;
    }
    if (second) {
        lastNextNode(first)->next = second;
    }
    return first;
}

}  // namespace

Compiler::Result Compiler::evalDeclaration(const ExpressionPtr& list, const Scope& scope)
{
    auto result = makeEvalResults();
    bool first = true;
    for (const auto& child : list->children) {
        Result item;
        if (child && child->kind == ExpressionKind::eVARIABLE) {
            item = evaluate(child, scope);
        } else if (child && child->kind == ExpressionKind::eOPERATOR) {
            item = evaluate(child, scope);
        }
        if (!item) {
            warning(ErrorMessages::format(msg::kBrokenOrEmptyList, "declaration"), -1);
            break;
        }
        appendItem(*result, item, first, buildTexts);
        first = false;
    }
    return result;
}

Compiler::Result Compiler::evalAssign(const Result& target, const Result& value, const ExpressionPtr& assignment,
                                      const Scope& scope)
{
    auto result = makeEvalResults();
    const bool elementTarget = target->element != nullptr;
    const EvalResults& targetSide = elementTarget ? *target->element : *target;
    const std::string name = assignmentTargetName(assignment, elementTarget);
    const VarType targetType = targetSide.getVarType();
    const VarType valueType = value->getVarType();
    const ValueKind kind = value->getValueKind();
    const Value valueValue = value->getValue();

    try {
        if (targetType == VarType::eVAR && (isCompileTime(valueType) || valueType == VarType::eVAR)) {
            assignToVar(*result, targetSide.values.back().reg, value, name,
                        assignmentTargetSymbol(assignment, elementTarget), scope);
        } else if (targetType == VarType::eCONST && isCompileTime(valueType)) {
            if (const Symbol* symbol = assignmentTargetSymbol(assignment, elementTarget)) {
                scope->setConst(*symbol, valueValue.toDouble(), kind, false);
            } else {
                scope->setConst(name, valueValue.toDouble(), kind, false);
            }
            keepAssignedValue(*result, value, VarType::eCONST, Value(valueValue.toDouble()));
        } else if (targetType == VarType::eCVAR && isCompileTime(valueType)) {
            if (const Symbol* symbol = assignmentTargetSymbol(assignment, elementTarget)) {
                scope->setCvar(*symbol, valueValue.toDouble(), kind);
            } else {
                scope->setCvar(name, valueValue.toDouble(), kind);
            }
            keepAssignedValue(*result, value, VarType::eCVAR, Value(valueValue.toDouble()));
        } else if (targetType == VarType::eSTRING && valueType == VarType::eSTRING) {
            scope->setString(name, valueValue.toString(), kind);
            keepAssignedValue(*result, value, VarType::eSTRING, valueValue);
        } else if (targetType == VarType::eWAVE) {
            assignToWave(*result, *target, *value, name, scope);
        } else if (targetType != VarType::eNOTYPE && valueType != VarType::eNOTYPE) {
            refuseAssignment(varTypeName(valueType), varTypeName(targetType));
        }
    } catch (const ResourcesException& e) {
        error(e.what(), -1);
    }
    return result;
}

std::string Compiler::assignmentTargetName(const ExpressionPtr& assignment, bool elementTarget)
{
    const ExpressionPtr targetNode = assignment->children.empty() ? nullptr : assignment->children[0];
    if (!targetNode) {
        return {};
    }
    if (elementTarget && !targetNode->children.empty() && targetNode->children[0]) {
        return targetNode->children[0]->text();
    }
    return targetNode->text();
}

void Compiler::refuseAssignment(const std::string& valueName, const std::string& targetName)
{
    error(ErrorMessages::format(msg::kCannotAssign, valueName, targetName), -1);
}

void Compiler::keepAssignedValue(EvalResults& result, const EvalResults& value, VarType type, const Value& kept)
{
    result.takeAsmList(value);
    result.node = value.node;
    result.setKindValue(type, value.getValueKind(), kept);
}

void Compiler::keepAssignedValue(EvalResults& result, const Result& value, VarType type, const Value& kept)
{
    result.takeAsmList(value);
    result.node = value->node;
    result.setKindValue(type, value->getValueKind(), kept);
}

void Compiler::assignToVar(EvalResults& result, AsmRegister targetRegister, const Result& value,
                           const std::string& name, const Symbol* symbol, const Scope& scope)
{
    if (symbol != nullptr) {
        scope->setVarInitialized(*symbol);
    } else {
        scope->setVarInitialized(name);
    }
    // The value's own code runs first, also for a compile-time value: a call
    // that returns a constant still has its effects.
    result.takeAsmList(value);
    if (value->getVarType() == VarType::eVAR) {
        result.addAsmList(asmCommands->ADDI(targetRegister, value->values.back().reg, AsmValue(int32_t{0})));
    } else {
        result.addAsmList(asmCommands->ADDI(targetRegister, kR0, value->getValue()));
    }
    Asm setVar = asmCommands->placeholderSetVar(targetRegister);
    result.node = chainNodes(value->node, setVar.node);
    result.addAsm(std::move(setVar));
}

void Compiler::assignToWave(EvalResults& result, const EvalResults& target, const EvalResults& value,
                            const std::string& name, const Scope& scope)
{
    const bool elementTarget = target.element != nullptr;
    const VarType valueType = value.getVarType();
    const ValueKind kind = value.getValueKind();
    const Value valueValue = value.getValue();
    if (valueType == VarType::eWAVE) {
        if (elementTarget) {
            refuseAssignment(varTypeName(valueType), "const");
        } else if (kind == ValueKind::eVECT) {
            refuseAssignment("const", varTypeName(VarType::eWAVE));
        } else {
            // The name is tied to the value's identity: stores through either
            // name reach the other.
            const uint32_t identity = value.values.back().identity;
            scope->setWave(name, valueValue.toString(), kind, identity);
            keepAssignedValue(result, value, VarType::eWAVE, valueValue);
            result.values.back().identity = identity;
        }
    } else if (valueType == VarType::eSTRING) {
        if (elementTarget) {
            refuseAssignment("string", "const");
        } else if (isUnbound(kind)) {
            // An unbound parameter names no wave yet: hold a fresh one, which
            // stands for the parameter's wave as a wave parameter does, so
            // that nothing takes it for a wave that was never given one.
            const std::string wave = wavetableFront->newGeneratedWaveform(name)->name;
            scope->setWave(name, wave, kind);
            result.setKindValue(VarType::eWAVE, kind, Value(wave));
        } else if (wavetableFront->hasWaveform(valueValue.toString())) {
            scope->setWave(name, valueValue.toString(), kind);
            result.setKindValue(VarType::eWAVE, kind, valueValue);
        } else {
            error(ErrorMessages::format(msg::kNoWaveformNamed, valueValue.toString()), -1);
        }
    } else if (isCompileTime(valueType)) {
        if (elementTarget) {
            storeSample(*target.element, valueValue);
        } else {
            refuseAssignment(varTypeName(valueType), varTypeName(VarType::eWAVE));
        }
    } else if (valueType != VarType::eNOTYPE) {
        refuseAssignment(varTypeName(valueType), varTypeName(VarType::eWAVE));
    }
}

void Compiler::followSetApart(EvalResultValue& wave) const
{
    if (!wavetableFront->anySetApart()) {
        return;
    }
    std::string name = wave.value.toString();
    if (wavetableFront->followSetApart(name, wave.identity)) {
        wave.value = Value(std::move(name));
    }
}

void Compiler::storeSample(const EvalResults& element, const Value& sample)
{
    std::shared_ptr<WaveformFront> wave = element.waveform;
    if (!wave) {
        // An element of a wave parameter not bound yet.
        return;
    }
    const int32_t index = element.getValue().toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= wave->signal.data.size()) {
        error(ErrorMessages::text(msg::kArrayIndexOutOfRange), -1);
        return;
    }
    // The generator may have handed this wave to other calls as well: they
    // keep it as it is, and every name tied to this one moves to its copy.
    wave = wavetableFront->setIdentityApart(wave, element.values.back().identity);
    auto& signal = wave->signal;
    wavetableFront->markChangedInPlace(wave, static_cast<std::size_t>(index));
    signal.data[index] = sample.toDouble();
    signal.setMarker(static_cast<std::size_t>(index), 0);
}

Compiler::Result Compiler::evalArray(const ExpressionPtr& element, const Scope& scope)
{
    auto result = makeEvalResults();
    if (element->children.size() != 2) {
        return result;
    }
    const Result array = evaluate(element->children[0], scope);
    const Result index = evaluate(element->children[1], scope);

    if (!array || !array->isVarType(VarType::eWAVE)) {
        error(ErrorMessages::text(msg::kArraysOnlyOfWaves), -1);
        return result;
    }
    if (!index || !(index->isVarType(VarType::eCONST) || index->isVarType(VarType::eCVAR))) {
        error(ErrorMessages::text(msg::kArrayIndexNeedsConstOrCvar), -1);
        return result;
    }
    if (isUnbound(array->getValueKind()) || isUnbound(index->getValueKind())) {
        // A wave parameter before any call holds no wave, and an index
        // parameter no sample: the sample is read or stored when a call
        // binds them, never while the definition alone is evaluated.
        auto elementResult = makeEvalResults();
        elementResult->setKindValue(VarType::eWAVE, ValueKind::eVECT, index->getValue());
        result->element = elementResult;
        result->setKindValue(VarType::eCVAR, mergeValueKinds(array->getValueKind(), index->getValueKind()),
                             Value(0.0));
        return result;
    }
    const std::string waveName = array->getValue().toString();
    auto wave = wavetableFront->getWaveform(waveName);
    if (!wave) {
        error(ErrorMessages::format(msg::kNoWaveformNamed, waveName), -1);
        return result;
    }
    // A wave file is read when something first needs its samples, here as
    // for a play or wave arithmetic, so that its length and samples never
    // depend on whether a play, even in code that is dropped, came first.
    try {
        wavetableFront->loadWaveformFile(wave);
    } catch (const WavetableException& e) {
        error(e.what(), -1);
        return result;
    }
    // An index beyond 32 bits is past every wave's end as well.
    const std::optional<int32_t> converted = convertedInt(index->getValue());
    const int32_t position = converted.value_or(-1);
    auto& signal = wave->signal;
    const uint64_t sampleCount = static_cast<uint64_t>(signal.channels) * signal.length;
    if (position < 0 || static_cast<uint64_t>(position) >= sampleCount) {
        error(ErrorMessages::text(msg::kArrayIndexOutOfRange), -1);
        return result;
    }
    signal.resizeToLength();
    if (static_cast<std::size_t>(position) >= signal.data.size()) {
        // A signal whose samples fall short of its declared size.
        error(ErrorMessages::text(msg::kArrayIndexOutOfRange), -1);
        return result;
    }
    auto elementResult = makeEvalResults();
    elementResult->setValue({VarType::eWAVE, ValueKind::eVECT, Value(position), AsmRegister(-1),
                             array->values.back().identity});
    elementResult->waveform = wave;
    result->element = elementResult;
    result->setKindValue(VarType::eCVAR, ValueKind::eNONE, Value(signal.data[position]));
    return result;
}

Compiler::Result Compiler::evalArgList(const ExpressionPtr& list, const Scope& scope)
{
    auto result = makeEvalResults();
    bool first = true;
    for (const auto& child : list->children) {
        const Result argument = evalArgument(child, scope);
        if (!argument) {
            warning(ErrorMessages::format(msg::kBrokenOrEmptyList, "argument"), -1);
            break;
        }
        appendItem(*result, argument, first, buildTexts);
        first = false;
    }
    return result;
}

Compiler::Result Compiler::evalArgument(const ExpressionPtr& argument, const Scope& scope)
{
    if (!argument) {
        return nullptr;
    }
    stampLine(argument->line);
    switch (argument->kind) {
    case ExpressionKind::eCOMMAND:
        return evalCommand(argument, scope);
    case ExpressionKind::eFUNCTIONCALL:
        return evalFunctionCall(argument, scope);
    case ExpressionKind::eVARIABLE:
        return evalVariable(argument, scope);
    case ExpressionKind::eOPERATOR:
        return evalOperator(argument, scope);
    case ExpressionKind::eARRAY:
        return evalArray(argument, scope);
    case ExpressionKind::eVALUE:
        return evalValue(argument);
    default:
        break;
    }
    throw CompilerException("Internal compiler error: type " + Expression::kindName(argument->kind) +
                            " should never appear in an argument list.");
}

}  // namespace velora
