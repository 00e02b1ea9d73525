/*
 * Builds the signature texts that key user functions, and the names of the arguments a call
 * passed. A definition's signature goes from its parameter node through parameterTypeNames to
 * joinSignature. A call's signature is formed the same way from the VarTypes of its evaluated
 * values. collectArgumentNames flattens nested list nodes so that there is one entry per argument.
 */
#include "codegen/CallSignatures.hpp"

#include "asm/EvalResults.hpp"
#include "frontend/Expression.hpp"

namespace velora {

namespace {

// For the names {"int", "double"} this gives "(int, double)"; an empty vector gives "()".
std::string joinSignature(const std::vector<std::string>& typeNames)
{
    std::string text = "(";
    for (std::size_t i = 0; i < typeNames.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += typeNames[i];
    }
    return text + ")";
}

bool isListKind(ExpressionKind kind)
{
    return kind == ExpressionKind::eARGLIST || kind == ExpressionKind::eDECLLIST ||
           kind == ExpressionKind::ePARAMLIST || kind == ExpressionKind::eSTMTLIST;
}

// Lists are flattened depth first, and a null node adds nothing. Any other node adds one entry,
// empty unless it is a variable, so positions stay aligned with the arguments.
void appendArgumentNames(ExpressionRef node, std::vector<std::string>& names)
{
    if (!node) {
        return;
    }
    if (isListKind(node->kind)) {
        for (const auto& child : node->children) {
            appendArgumentNames(child, names);
        }
        return;
    }
    names.push_back(node->kind == ExpressionKind::eVARIABLE ? node->text() : std::string());
}

}  // namespace

std::vector<std::string> parameterTypeNames(ExpressionRef parameters)
{
    std::vector<std::string> names;
    if (!parameters) {
        return names;
    }
    // A lone parameter outside a list still yields one name.
    if (parameters->kind != ExpressionKind::ePARAMLIST) {
        names.push_back(varTypeName(parameters->varType));
        return names;
    }
    for (const auto& parameter : parameters->children) {
        // A null child counts as eNOTYPE, so the count still matches the parameter count.
        names.push_back(varTypeName(parameter ? parameter->varType : VarType::eNOTYPE));
    }
    return names;
}

std::string parameterSignature(ExpressionRef parameters)
{
    return joinSignature(parameterTypeNames(parameters));
}

std::string argumentSignature(const EvalResultsHandle& arguments)
{
    // Null gives the empty text, which differs from the "()" of an empty argument list.
    if (!arguments) {
        return std::string();
    }
    std::string text = "(";
    bool first = true;
    for (const EvalResultValue& value : arguments->values) {
        if (!first) {
            text += ", ";
        }
        text += varTypeName(value.varType);
        first = false;
    }
    return text + ")";
}

std::vector<std::string> collectArgumentNames(ExpressionRef arguments)
{
    std::vector<std::string> names;
    appendArgumentNames(arguments, names);
    return names;
}

}  // namespace velora
