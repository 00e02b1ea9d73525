#include "frontend/UserFunction.hpp"

#include "frontend/Expression.hpp"
#include "frontend/ResourcesException.hpp"
#include "support/ErrorMessages.hpp"

#include <utility>

namespace velora {

namespace {

// var, const and cvar parameters accept each other's arguments. Built in
// one pass: rewriting in place would move the rest of a long signature for
// every name.
std::string normalizedSignature(const std::string& signature)
{
    std::string normalized;
    normalized.reserve(signature.size());
    for (std::size_t at = 0; at < signature.size();) {
        if (signature[at] != 'c') {
            normalized += signature[at++];
        } else if (signature.compare(at, 4, "cvar") == 0) {
            normalized += "var";
            at += 4;
        } else if (signature.compare(at, 5, "const") == 0) {
            normalized += "var";
            at += 5;
        } else {
            normalized += signature[at++];
        }
    }
    return normalized;
}

}  // namespace

// ---------------------------------------------------------------- the record

Resources::Function::Function(std::string functionName, std::string functionSignature,
                              VarType functionReturnType, std::weak_ptr<Resources> definingScope)
    : name(std::move(functionName)),
      signature(std::move(functionSignature)),
      returnType(functionReturnType),
      scope(std::make_shared<Resources>(name, std::move(definingScope)))
{
    scope->returnType = returnType;
}

void Resources::Function::declareParameter(const std::string& parameterName, VarType type)
{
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
    parameters.push_back(
        Variable{type, ValueKind::eNONE, Value(), AsmRegister(-1), parameterName, true});
}

void Resources::Function::declareParameters(ExpressionRef parameterNode)
{
    if (!parameterNode) {
        return;
    }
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

bool Resources::Function::matchesSignature(const std::string& callSignature) const
{
    if (signature.size() <= 2) {
        return true;
    }
    return normalizedSignature(signature) == normalizedSignature(callSignature);
}

void Resources::Function::renewScope()
{
    const VarType keptType = scope->returnType;
    const Value keptValue = scope->returnValue;
    const int keptRegister = scope->returnRegister.number();
    auto definingScope = scope->parent.lock();

    scope.reset();
    auto fresh = std::make_shared<Resources>(name + signature, definingScope);
    fresh->variables.assign(parameters.begin(), parameters.end());
    fresh->returnType = keptType;
    fresh->returnValue = keptValue;
    fresh->returnRegister = AsmRegister(keptRegister);
    scope = std::move(fresh);
}

// ---------------------------------------------------------------- the scope's table

std::shared_ptr<Resources::Function> Resources::addFunction(const std::string& functionName,
                                                            const std::string& signature,
                                                            VarType functionReturnType)
{
    for (const auto& existing : functions) {
        if (existing->name == functionName && existing->matchesSignature(signature)) {
            throw ResourcesException(ErrorMessages::format(msg::kAlreadyDefined, functionName));
        }
    }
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
    for (const Resources* scope = this; scope != nullptr;) {
        for (const auto& function : scope->functions) {
            if (function->name == functionName && function->matchesSignature(signature)) {
                return function;
            }
        }
        auto locked = scope->parent.lock();
        scope = locked.get();
    }
    return nullptr;
}

bool Resources::hasFunction(const std::string& functionName, const std::string& signature) const
{
    if (!signature.empty()) {
        return findFunction(functionName, signature) != nullptr;
    }
    for (const Resources* scope = this; scope != nullptr;) {
        for (const auto& function : scope->functions) {
            if (function->name == functionName) {
                return true;
            }
        }
        auto locked = scope->parent.lock();
        scope = locked.get();
    }
    return false;
}

std::vector<std::string> Resources::getFunctionSignatures(const std::string& functionName) const
{
    std::vector<std::string> signatures;
    for (const Resources* scope = this; scope != nullptr;) {
        for (const auto& function : scope->functions) {
            if (function->name == functionName) {
                signatures.push_back(function->name + function->signature);
            }
        }
        auto locked = scope->parent.lock();
        scope = locked.get();
    }
    return signatures;
}

bool Resources::hasMain() const
{
    for (const auto& function : functions) {
        if (function->name == "main") {
            return true;
        }
    }
    return false;
}

}  // namespace velora
