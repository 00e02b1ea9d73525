/*
 * Tests OrdoParser's static entry points, both directly with a ParserContext and through
 * parseProgram. They cover line-ending normalization, the source lines that parse appends, when it
 * throws CompilerException, how scanner and syntax messages combine, very deep trees, the parser's
 * stack limit, and printAst's outline format. A scanner message fails the parse only when the
 * context's error callback sets the error flag, while a syntax error sets the flag itself.
 */
#include "ParseHelpers.hpp"

#include "support/CompilerException.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velora::test {
namespace {

struct LineEndCase {
    const char* text;
    const char* normalized;
};

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, AreNormalizedToLineFeeds)
{
    EXPECT_EQ(OrdoParser::normalizeLineEndings(GetParam().text), GetParam().normalized);
}

// The cases show two modes. Text holding any "\r\n" has only those pairs replaced, so the lone
// "\r" in "b\rc" stays. Text without one has each "\r" replaced, so "a\rb\r\rc" becomes
// "a\nb\n\nc".
INSTANTIATE_TEST_SUITE_P(Texts, LineEnds,
                         ::testing::Values(LineEndCase{"a\r\nb\rc\r\n", "a\nb\rc\n"},
                                           LineEndCase{"a\rb\r\rc", "a\nb\n\nc"},
                                           LineEndCase{"a\nb", "a\nb"},
                                           LineEndCase{"\r\n\r\n", "\n\n"},
                                           LineEndCase{"\n\r", "\n\n"},
                                           LineEndCase{"", ""}));

TEST(ParseStep, RecordsTheSourceLinesAfterASuccessfulParse)
{
    ParserContext context;
    std::vector<std::string> lines{"kept"};
    // The lines are appended after what the vector already holds. "a;\n\nb;\n" adds three lines,
    // the final newline adding no empty one, and the second call brings the total to five.
    OrdoParser::parse(context, "a;\n\nb;\n", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "a;", "", "b;"}));
    OrdoParser::parse(context, "c;", lines);
    EXPECT_EQ(lines.back(), "c;");
    EXPECT_EQ(lines.size(), 5u);
}

TEST(ParseStep, AScannerMessageFailsTheParseEvenWhenTheGrammarAccepts)
{
    ParseOutcome outcome = parseProgram("x = 1;\ny = 2; #\n");
    EXPECT_EQ(outcome.exception, "Syntax error while parsing sequence");
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].text, "Unexpected character");
    EXPECT_EQ(outcome.messages[0].line, 2);
    EXPECT_TRUE(outcome.sourceLines.empty());

    // A comment closer outside any comment gets its own scanner message.
    outcome = parseProgram("x = 1; */");
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].text, "unexpected token '*/'");
    EXPECT_EQ(outcome.exception, "Syntax error while parsing sequence");
}

TEST(ParseStep, ScannerMessagesBeforeASyntaxErrorAreAllReported)
{
    ParseOutcome outcome = parseProgram("a @ b;\nc = ;");
    ASSERT_EQ(outcome.messages.size(), 2u);
    EXPECT_EQ(outcome.messages[0].text, "Unexpected character");
    EXPECT_EQ(outcome.messages[1].text, "syntax error, unexpected IDENTIFIER, expecting ';'");
    EXPECT_EQ(outcome.messages[1].line, 1);
}

TEST(ParseStep, WithoutACallbackScannerMessagesDoNotFailTheParse)
{
    ParserContext context;
    std::vector<std::string> lines;
    // With no callback set, "$" leaves the error flag untouched and the tree holds only x.
    auto root = OrdoParser::parse(context, "x; $", lines);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(), "x");
    // A syntax error sets the flag itself.
    EXPECT_THROW(OrdoParser::parse(context, "x", lines), CompilerException);
}

TEST(ParseStep, ThrowsCompilerExceptionWithTheFixedText)
{
    ParserContext context;
    // A callback that sets the error flag turns any message into a failure, and what() is the same
    // fixed text whatever the message said.
    context.setErrorCallback([&](const std::string&, int) { context.setError(); });
    std::vector<std::string> lines;
    try {
        OrdoParser::parse(context, "x = ;", lines);
        FAIL() << "no exception";
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "Syntax error while parsing sequence");
    }
    EXPECT_STREQ(CompilerException().what(), "Compiler Exception");
}

// Left recursion builds trees as deep as the program is long; building,
// destroying and copying them must not recurse once per level.
TEST(ParseStep, VeryLongChainsAndListsParseAndRelease)
{
    constexpr int kTerms = 100000;
    std::string chain = "x = a";
    std::string statements;
    // The loop starts at 1, so chain has kTerms terms and statements has kTerms - 1 lines: 99999
    // statements.
    for (int i = 1; i < kTerms; ++i) {
        chain += " + a";
        statements += "a;\n";
    }
    chain += ";";
    ParseOutcome outcome = parseProgram(chain);
    ASSERT_EQ(outcome.exception, "");
    auto copy = deepCopyExpression(outcome.root);
    // Dropping the original after the copy means both deep trees are destroyed, the original here
    // and the copy at the end of the test.
    outcome.root.reset();
    EXPECT_EQ(copy->op, ExpressionOperator::eASSIGN);

    outcome = parseProgram(statements);
    ASSERT_EQ(outcome.exception, "");
    EXPECT_EQ(outcome.root->children.size(), static_cast<std::size_t>(kTerms - 1));
    EXPECT_EQ(outcome.sourceLines.size(), static_cast<std::size_t>(kTerms - 1));
}

// Right-nested constructs use the parser's stack, which stops at 10000
// entries.
TEST(ParseStep, NestingBeyondTheParserStackIsMemoryExhausted)
{
    auto nested = [](int depth) { return "x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";"; };
    ParseOutcome outcome = parseProgram(nested(5000));
    EXPECT_EQ(outcome.exception, "");

    outcome = parseProgram(nested(20000));
    EXPECT_EQ(outcome.exception, "Syntax error while parsing sequence");
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].text, "memory exhausted");
    EXPECT_EQ(outcome.messages[0].line, 1);
}

// Returns printAst's text for root. The prefix goes before every line but the first, as the ".."
// case shows.
std::string dump(const std::shared_ptr<Expression>& root, const std::string& prefix = "")
{
    std::ostringstream out;
    OrdoParser::printAst(out, root, prefix);
    return out.str();
}

TEST(SyntaxTreeDump, WritesAnIndentedOutline)
{
    ParseOutcome outcome = parseProgram("var w = x >> 2;\nif (w) {\n  break;\n}\n");
    ASSERT_EQ(outcome.exception, "");
    EXPECT_EQ(dump(outcome.root),
              "eSTMTLIST  (line: 5)\n"
              "|-eOPERATOR (=)  (line: 1)\n"
              "| |-eVARIABLE = w [IN]  (line: 1)\n"
              "| `-eOPERATOR (>>)  (line: 1)\n"
              "|   |-eVARIABLE = x [INOUT]  (line: 1)\n"
              "|   `-eVALUE = 2 (VALUE)  (line: 1)\n"
              "`-eCOMMAND (eIF)  (line: 5)\n"
              "  |-eVARIABLE = w [INOUT]  (line: 2)\n"
              "  `-eCOMMAND (eBREAK)????  (line: 3)\n");
}

TEST(SyntaxTreeDump, NamesLeavesOfEveryKind)
{
    ParseOutcome outcome = parseProgram("f(\"s\", 0.1234567, v[1]);\nwave g(const) {}");
    ASSERT_EQ(outcome.exception, "");
    // A function's children are its call, its parameter types, its body (NULL when empty) and its
    // return type. Numbers print with six significant digits, so 0.1234567 shows as 0.123457.
    EXPECT_EQ(dump(outcome.root, ".."),
              "eSTMTLIST  (line: 2)\n"
              "..|-eFUNCTIONCALL  (line: 1)\n"
              "..| |-eVARIABLE = f [INOUT]  (line: 1)\n"
              "..| `-eARGLIST  (line: 1)\n"
              "..|   |-eVALUE = \"s\" (STRING)  (line: 1)\n"
              "..|   |-eVALUE = 0.123457 (VALUE)  (line: 1)\n"
              "..|   `-eARRAY  (line: 1)\n"
              "..|     |-eVARIABLE = v [INOUT]  (line: 1)\n"
              "..|     `-eVALUE = 1 (VALUE)  (line: 1)\n"
              "..`-eFUNCTION  (line: 2)\n"
              "..  |-eFUNCTIONCALL  (line: 2)\n"
              "..  | `-eVARIABLE = g [INOUT]  (line: 2)\n"
              "..  |-eVARIABLETYPE = const  (line: 2)\n"
              "..  |-NULL\n"
              "..  `-eVARIABLETYPE = wave  (line: 2)\n");
    // A null tree prints as the single word NULL.
    EXPECT_EQ(dump(nullptr), "NULL\n");
}

TEST(SyntaxTreeDump, ShowsDeclaredTypeAndDirectionOfAVariable)
{
    SymbolTable names;
    Expression node;
    node.kind = ExpressionKind::eVARIABLE;
    node.setSymbol(names.intern("w"));
    node.varType = VarType::eWAVE;
    node.line = 3;
    // The node is copied into a shared pointer. Its declared type prints in parentheses after the
    // name.
    auto shared = std::make_shared<Expression>(node);
    EXPECT_EQ(dump(shared), "eVARIABLE = w (wave) [INOUT]  (line: 3)\n");
    shared->direction = Expression::OUT;
    EXPECT_EQ(dump(shared), "eVARIABLE = w (wave) [OUT]  (line: 3)\n");
    // The field holds two bits: 3 is the one value outside the enumeration.
    shared->direction = static_cast<Expression::Direction>(3);
    EXPECT_EQ(dump(shared), "eVARIABLE = w (wave) [INOUT]  (line: 3)\n");
}

TEST(SyntaxTreeDump, WritesIntegersInDecimalWhateverTheStreamWasSetTo)
{
    auto node = std::make_shared<Expression>();
    node->kind = ExpressionKind::eCOMMAND;
    node->command = ExpressionCommand::eBREAK;
    node->line = 17;
    std::ostringstream out;
    // Under std::hex, a line of 17 would print as 11 if printAst used the stream's base.
    out << std::hex;
    OrdoParser::printAst(out, node, "");
    EXPECT_EQ(out.str(), "eCOMMAND (eBREAK)????  (line: 17)\n");
}

}  // namespace
}  // namespace velora::test
