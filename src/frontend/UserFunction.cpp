/*
 * Implements a user function's record and each scope's table of functions. A Function makes its
 * own Resources scope from its name and defining scope, declares each parameter there, and also
 * keeps a copy in `parameters`; renewScope rebuilds the scope from those copies and the kept
 * return data. A Resources builds a FunctionIndex over `functions` on its first look-up.
 * addFunction checks only its own scope for a clash, while findFunction, hasFunction and
 * getFunctionSignatures walk outward through liveParent until it gives null.
 */
#include "frontend/UserFunction.hpp"

#include "frontend/Expression.hpp"
#include "frontend/FunctionIndex.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/SignatureMatching.hpp"
#include "support/ErrorMessages.hpp"

#include <utility>

namespace velora {

// ---------------------------------------------------------------- the record

Resources::Function::Function(std::string functionName, std::string functionSignature,
                              VarType functionReturnType, std::weak_ptr<Resources> definingScope)
    : name(std::move(functionName)),
      signature(std::move(functionSignature)),
      returnType(functionReturnType),
      scope(std::make_shared<Resources>(name, std::move(definingScope)))
{
    // renewScope reads the return type back from the scope, so it is kept across every renewal.
    scope->returnType = returnType;
}

void Resources::Function::declareParameter(const std::string& parameterName, VarType type)
{
    // Each allowed type is declared in the scope as an argument (eARG). Any other type, such as
    // the eNOTYPE of a missing parameter, throws before anything is declared or recorded.
    switch (type) {
    case VarType::eVAR:
        // A var argument lives in a register, which only var or void functions
        // can hand back.
        if (returnType != VarType::eVAR && returnType != VarType::eVOID) {
            throw ResourcesException(
                ErrorMessages::format(msg::kVarArgumentWithReturnType, name, varTypeName(returnType)));
        }
        scope->addVar(parameterName, ValueKind::eARG);
        break;
    case VarType::eSTRING:
        scope->addString(parameterName, ValueKind::eARG);
        break;
    case VarType::eCONST:
        scope->addConst(parameterName, ValueKind::eARG);
        break;
    case VarType::eWAVE:
        scope->addWave(parameterName, ValueKind::eARG);
        break;
    case VarType::eCVAR:
        scope->addCvar(parameterName, ValueKind::eARG);
        break;
    default:
        throw ResourcesException(ErrorMessages::format(msg::kInvalidArgumentType, varTypeName(type), name,
                                                       parameterName, "const, cvar, string, wave or var"));
    }
    // This record is kept apart from the scope's entry: kind eNONE, an empty Value and register
    // -1. renewScope copies these records into each fresh scope's variables.
    parameters.push_back(
        Variable{type, ValueKind::eNONE, Value(), AsmRegister(-1), parameterName, true, false});
}

void Resources::Function::declareParameters(ExpressionRef parameterNode)
{
    // No node means the function takes no parameters, so nothing is declared.
    if (!parameterNode) {
        return;
    }
    // A node that is not a list is itself the only parameter.
    if (parameterNode->kind != ExpressionKind::ePARAMLIST) {
        declareParameter(parameterNode->text(), parameterNode->varType);
        return;
    }
    for (const auto& parameter : parameterNode->children) {
        // A missing parameter has no type and is refused like any typeless one.
        const std::string parameterName = parameter ? parameter->text() : std::string();
        declareParameter(parameterName, parameter ? parameter->varType : VarType::eNOTYPE);
    }
}

bool Resources::Function::matchesSignature(std::string_view callSignature) const
{
    // For example, signature "()" has size 2, so takesEveryCall holds and any call signature
    // matches. Longer signatures are compared with the call's text by sameParameterTypes.
    return takesEveryCall() || sameParameterTypes(signature, callSignature);
}

void Resources::Function::renewScope()
{
    // The return type, value and register are read before the old scope is released. The register
    // is kept as its number and rebuilt.
    const VarType keptType = scope->returnType;
    const Value keptValue = scope->returnValue;
    const int keptRegister = scope->returnRegister.number();
    // If the defining scope no longer exists, lock gives null and the fresh scope has no parent.
    auto definingScope = scope->parent.lock();

    scope.reset();
    // The fresh scope is named with the name plus the signature: "f" and "(const)" give
    // "f(const)". The scope made by the constructor is named with the name alone.
    auto fresh = std::make_shared<Resources>(name + signature, definingScope);
    // Only the parameter records carry over; whatever the previous expansion declared goes with
    // the old scope.
    fresh->variables.assign(parameters.begin(), parameters.end());
    fresh->returnType = keptType;
    fresh->returnValue = keptValue;
    fresh->returnRegister = AsmRegister(keptRegister);
    scope = std::move(fresh);
}

// ---------------------------------------------------------------- the scope's table

FunctionIndex* Resources::indexedFunctions() const
{
    // A scope without functions has no index, and look-ups pass over it.
    if (functions.empty()) {
        return nullptr;
    }
    // Built once, on the first look-up of this scope, from `functions`.
    if (!functionIndex_) {
        functionIndex_ = std::make_unique<FunctionIndex>(functions);
    }
    return functionIndex_.get();
}

std::shared_ptr<Resources::Function> Resources::addFunction(const std::string& functionName,
                                                            const std::string& signature,
                                                            VarType functionReturnType)
{
    // Only this scope counts: an inner definition may hide an outer one.
    if (FunctionIndex* index = indexedFunctions();
        index != nullptr && index->firstMatch(FunctionIndex::Query(functionName, signature)) != FunctionIndex::kNone) {
        // The clash is any function of this scope that firstMatch accepts for the new name and
        // signature.
        throw ResourcesException(ErrorMessages::format(msg::kAlreadyDefined, functionName));
    }
    // The defining scope is this one, taken through shared_from_this, so this Resources must
    // already be owned by a shared_ptr.
    auto function = std::make_shared<Function>(functionName, signature, functionReturnType,
                                               shared_from_this());
    functions.push_back(function);
    return function;
}

// The look-ups walk up the scopes in a loop: a deeply nested program has a
// chain of thousands of scopes, and a call per scope would take as much stack.
std::shared_ptr<Resources::Function> Resources::findFunction(const std::string& functionName,
                                                             const std::string& signature) const
{
    const FunctionIndex::Query query(functionName, signature);
    for (const Resources* scope = this; scope != nullptr; scope = scope->liveParent()) {
        if (FunctionIndex* index = scope->indexedFunctions()) {
            // The nearest scope with a match wins, so an inner definition hides an outer one of
            // the same name and signature.
            if (const uint32_t found = index->firstMatch(query); found != FunctionIndex::kNone) {
                return scope->functions[found];
            }
        }
    }
    // No scope, up to the outermost one, had a match.
    return nullptr;
}

bool Resources::hasFunction(const std::string& functionName, const std::string& signature) const
{
    // With a signature, the name counts only if some function also matches the signature.
    if (!signature.empty()) {
        return findFunction(functionName, signature) != nullptr;
    }
    // With an empty signature, only the name is searched for, through firstNamed, in each scope up
    // the chain.
    const FunctionIndex::Query query(functionName, signature);
    for (const Resources* scope = this; scope != nullptr; scope = scope->liveParent()) {
        FunctionIndex* index = scope->indexedFunctions();
        if (index != nullptr && index->firstNamed(query) != FunctionIndex::kNone) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Resources::getFunctionSignatures(const std::string& functionName) const
{
    std::vector<std::string> signatures;
    // Collects every function of the name in this scope and each outer one, inner first, even
    // those an inner definition hides. Each entry is the name joined with its signature, such as
    // "f(const)".
    const FunctionIndex::Query query(functionName, {});
    for (const Resources* scope = this; scope != nullptr; scope = scope->liveParent()) {
        FunctionIndex* index = scope->indexedFunctions();
        if (index == nullptr) {
            continue;
        }
        for (uint32_t at = index->firstNamed(query); at != FunctionIndex::kNone; at = index->nextNamed(at)) {
            signatures.push_back(functionName + scope->functions[at]->signature);
        }
    }
    return signatures;
}

bool Resources::hasMain() const
{
    // Unlike hasFunction, this looks only in this scope, not in outer ones.
    FunctionIndex* index = indexedFunctions();
    return index != nullptr && index->firstNamed(FunctionIndex::Query("main", {})) != FunctionIndex::kNone;
}

}  // namespace velora
