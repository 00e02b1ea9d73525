/*
 * Tests the helpers that turn a function definition's parameter node or a call's argument node
 * into a type signature or a list of names. Definitions and calls are parsed from source, and the
 * node that holds their parameters or arguments is taken from child 1 of the root. Call signatures
 * are built from hand-made EvalResults instead, because they come from evaluated arguments rather
 * than from the tree.
 */
#include "codegen/CallSignatures.hpp"

#include "asm/EvalResults.hpp"
#include "frontend/Expression.hpp"
#include "frontend/OrdoParser.hpp"
#include "frontend/ParserContext.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velora;

namespace {

// Each call uses its own ParserContext and line buffer, so parses share no state. A null root is
// recorded as a failure together with the source text.
std::shared_ptr<Expression> parseOne(const std::string& source)
{
    ParserContext context;
    std::vector<std::string> lines;
    auto root = OrdoParser::parse(context, source, lines);
    EXPECT_NE(root, nullptr) << source;
    return root;
}

// The parameter node of a function definition.
std::shared_ptr<Expression> parametersOf(const std::string& definition)
{
    auto function = parseOne(definition);
    EXPECT_EQ(function->kind, ExpressionKind::eFUNCTION);
    // Shares the tree's ownership, which keeps the node alive.
    return {function, function->children.at(1)};
}

// The argument node of a call statement.
std::shared_ptr<Expression> argumentsOf(const std::string& call)
{
    auto node = parseOne(call);
    EXPECT_EQ(node->kind, ExpressionKind::eFUNCTIONCALL);
    // Child 1 of a call holds its arguments, just as child 1 of a definition holds its parameters.
    // The returned pointer shares the whole call tree's ownership.
    return {node, node->children.at(1)};
}

}  // namespace

TEST(CallSignatures, DefinitionSignatures)
{
    // A signature lists only the parameter types, in order, comma-separated inside parentheses.
    // Names and the return type are dropped, so 'var f(string s, var v)' gives '(string, var)' and
    // an empty list gives '()'.
    const std::pair<std::string, std::string> cases[] = {
        {"void f(var a, const b, wave w) {}", "(var, const, wave)"},
        {"void f(cvar x) {}", "(cvar)"},
        {"void f() {}", "()"},
        {"var f(string s, var v) {}", "(string, var)"},
    };
    for (const auto& [definition, signature] : cases) {
        EXPECT_EQ(parameterSignature(parametersOf(definition)), signature) << definition;
    }
    EXPECT_EQ(parameterTypeNames(parametersOf("void f(var a, wave w) {}")),
              (std::vector<std::string>{"var", "wave"}));
    // A null parameter node gives an empty list rather than an error.
    EXPECT_TRUE(parameterTypeNames(nullptr).empty());
}

TEST(CallSignatures, CallSignatures)
{
    // A null result gives an empty string, while a result with no values gives '()', so the two
    // cases can be told apart.
    EXPECT_EQ(argumentSignature(nullptr), "");
    auto none = makeEvalResults();
    EXPECT_EQ(argumentSignature(none), "()");
    auto two = makeEvalResults();
    // Only the VarType of each value enters the signature: the constant 1.0 with no register and
    // the var in R3 give '(const, var)'.
    two->values.push_back({VarType::eCONST, ValueKind::eNONE, Value(1.0), AsmRegister(-1)});
    two->values.push_back({VarType::eVAR, ValueKind::eNONE, Value(), AsmRegister(3)});
    EXPECT_EQ(argumentSignature(two), "(const, var)");
}

TEST(CallSignatures, ArgumentNamesNameOnlyPlainVariables)
{
    // Only a bare variable argument yields its name. The expression 2 * b keeps its slot as an
    // empty string, so the names still line up with the argument positions.
    EXPECT_EQ(collectArgumentNames(argumentsOf("f(a, 2 * b, c);")),
              (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(collectArgumentNames(argumentsOf("f(x);")), (std::vector<std::string>{"x"}));
    // A string literal is not a variable, so it also gives an empty name.
    EXPECT_EQ(collectArgumentNames(argumentsOf("f(\"text\");")), (std::vector<std::string>{""}));
    EXPECT_TRUE(collectArgumentNames(argumentsOf("f();")).empty());
    EXPECT_TRUE(collectArgumentNames(nullptr).empty());
}
