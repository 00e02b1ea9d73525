#pragma once

#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

// A user function defined in an Ordo program. Functions of one name coexist
// when their signature texts differ, where var, const and cvar count alike.
struct Resources::Function : public std::enable_shared_from_this<Resources::Function> {
    Function(std::string functionName, std::string functionSignature, VarType functionReturnType,
             std::weak_ptr<Resources> definingScope);

    // Declares the parameter in `scope` and records it.
    void declareParameter(const std::string& parameterName, VarType type);
    // A parameter list node, a single parameter node, or nothing.
    void declareParameters(ExpressionRef parameterNode);

    // A function without parameters matches every call.
    bool matchesSignature(std::string_view callSignature) const;
    bool takesEveryCall() const { return signature.size() <= 2; }

    // Gives each expansion of a call a scope that holds only the parameters.
    void renewScope();

    std::string name;
    // "(" + parameter type names joined by ", " + ")"
    std::string signature;
    VarType returnType;
    std::vector<Resources::Variable> parameters;
    // Where parameters live and the body is evaluated; not a child of any scope.
    std::shared_ptr<Resources> scope;
    // In the syntax tree of the compile, which outlives every call's expansion.
    Expression* body = nullptr;
};

}  // namespace velora
