/*
 * Test helpers that run the whole parser on a program and turn a tree into a short text, so that
 * tests can compare results as strings. parseProgram collects every reported message with its
 * line, the source lines the parser fills and the text of any exception. shape walks the tree
 * depth first, printing each node and then its children in order.
 */
#include "ParseHelpers.hpp"

#include <exception>
#include <sstream>

namespace velora::test {

ParseOutcome parseProgram(const std::string& text)
{
    ParseOutcome outcome;
    ParserContext context;
    // The callback captures outcome and context by reference, so it must not outlive this call;
    // setting the error flag is what makes each report count as an error.
    context.setErrorCallback([&](const std::string& message, int line) {
        outcome.messages.push_back({line, message});
        context.setError();
    });
    // A throwing parse leaves root null but keeps the messages reported before the throw.
    try {
        outcome.root = OrdoParser::parse(context, text, outcome.sourceLines);
    } catch (const std::exception& e) {
        outcome.exception = e.what();
    }
    return outcome;
}

namespace {

std::string typeSuffix(const Expression& node)
{
    return node.varType == VarType::eNOTYPE ? std::string() : ":" + varTypeName(node.varType);
}

std::string listName(ExpressionKind kind)
{
    switch (kind) {
    case ExpressionKind::eARGLIST:
        return "args";
    case ExpressionKind::eDECLLIST:
        return "decl";
    case ExpressionKind::ePARAMLIST:
        return "params";
    default:
        return "stmt";
    }
}

}  // namespace

std::string shape(ExpressionRef node)
{
    if (!node) {
        return "null";
    }
    std::ostringstream out;
    // Appends each child as a space followed by its own rendering, so a null child shows as "
    // null".
    auto children = [&] {
        for (const auto& child : node->children) {
            out << ' ' << shape(child);
        }
    };
    switch (node->kind) {
    case ExpressionKind::eVALUE:
        if (node->varType == VarType::eSTRING) {
            out << node->text();
        } else {
            out << node->number();
        }
        return out.str();
    case ExpressionKind::eVARIABLE:
        out << node->text() << typeSuffix(*node);
        return out.str();
    case ExpressionKind::eVARIABLETYPE:
        return "<" + varTypeName(node->varType) + ">";
    case ExpressionKind::eOPERATOR:
        out << '(' << Expression::operatorName(node->op);
        break;
    case ExpressionKind::eCOMMAND:
        out << '(' << Expression::commandName(node->command);
        break;
    case ExpressionKind::eARRAY:
        out << "(index";
        break;
    case ExpressionKind::eFUNCTIONCALL:
        out << "(call";
        break;
    case ExpressionKind::eFUNCTION:
        out << "(function";
        break;
    // Lists close with ']' and never get a type suffix; the other composite kinds fall through to
    // the shared close below.
    case ExpressionKind::eARGLIST:
    case ExpressionKind::eDECLLIST:
    case ExpressionKind::ePARAMLIST:
    case ExpressionKind::eSTMTLIST:
        out << '[' << listName(node->kind);
        children();
        out << ']';
        return out.str();
    default:
        out << '(' << Expression::kindName(node->kind);
        break;
    }
    children();
    out << ')' << typeSuffix(*node);
    return out.str();
}

}  // namespace velora::test
