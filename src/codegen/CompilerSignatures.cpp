// Signature texts of user functions and the names of call arguments.

#include "codegen/Compiler.hpp"

#include "frontend/Expression.hpp"

namespace velora {

namespace {

std::string joinSignature(const std::vector<std::string>& names)
{
    std::string text = "(";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += names[i];
    }
    return text + ")";
}

bool isListKind(ExpressionKind kind)
{
    return kind == ExpressionKind::eARGLIST || kind == ExpressionKind::eDECLLIST ||
           kind == ExpressionKind::ePARAMLIST || kind == ExpressionKind::eSTMTLIST;
}

void collectNames(const std::shared_ptr<Expression>& node, std::vector<std::string>& names)
{
    if (!node) {
        return;
    }
    if (isListKind(node->kind)) {
        for (const auto& child : node->children) {
            collectNames(child, names);
        }
        return;
    }
    names.push_back(node->kind == ExpressionKind::eVARIABLE ? node->text : std::string());
}

}  // namespace

std::vector<std::string> Compiler::parameterTypeNames(const ExpressionPtr& parameters)
{
    std::vector<std::string> names;
    if (!parameters) {
        return names;
    }
    if (parameters->kind == ExpressionKind::ePARAMLIST) {
        for (const auto& parameter : parameters->children) {
            names.push_back(varTypeName(parameter ? parameter->varType : VarType::eNOTYPE));
        }
    } else {
        names.push_back(varTypeName(parameters->varType));
    }
    return names;
}

std::string Compiler::parameterSignature(const ExpressionPtr& parameters)
{
    return joinSignature(parameterTypeNames(parameters));
}

std::string Compiler::argumentSignature(const Result& arguments)
{
    if (!arguments) {
        return std::string();
    }
    std::vector<std::string> names;
    for (const auto& value : arguments->values) {
        names.push_back(varTypeName(value.varType));
    }
    return joinSignature(names);
}

std::vector<std::string> Compiler::collectArgumentNames(const ExpressionPtr& arguments)
{
    std::vector<std::string> names;
    collectNames(arguments, names);
    return names;
}

}  // namespace velora
