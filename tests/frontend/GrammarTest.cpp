/*
 * Checks the grammar through parseProgram. Each GrammarShape case parses one program and compares
 * shape(root), a compact text of the tree, with the expected text; the parse must also raise no
 * exception and report no message. Each GrammarError case expects the fixed exception text,
 * exactly one message at a given line, a null root and no recorded source lines. The remaining
 * tests look inside parsed trees at the line stamped on a node and at the direction, mark and type
 * set on assignment targets, calls and literals.
 */
#include "ParseHelpers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velora::test {
namespace {

// One program and the shape text its tree must have; "null" stands for an empty tree, as the empty
// and comment-only programs show.
struct ShapeCase {
    const char* program;
    const char* expected;
};

class GrammarShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GrammarShape, BuildsTheTree)
{
    const ShapeCase& c = GetParam();
    ParseOutcome outcome = parseProgram(c.program);
    // An empty exception text means the parse succeeded; asserting it first ends the case before
    // the shape comparison can add a second failure for the same cause.
    ASSERT_EQ(outcome.exception, "") << c.program;
    EXPECT_TRUE(outcome.messages.empty()) << c.program;
    EXPECT_EQ(shape(outcome.root), c.expected) << c.program;
}

// Braces add no node of their own: "{ { a; b; } c; }" flattens into one list, while a block after
// a statement stays nested, and "{ }" or a lone ";" gives null. A case label holds only the
// statement right after it, so "b" sits beside (eCASE 1 a) in the switch body. The else binds to
// the inner if. A postfix operator prints its operand first, as in (++ i null), and a prefix
// operator prints it second, as in (++ null x).
INSTANTIATE_TEST_SUITE_P(
    Statements, GrammarShape,
    ::testing::Values(
        ShapeCase{"", "null"},
        ShapeCase{"// only a comment\n/* and another */", "null"},
        ShapeCase{";", "null"},
        ShapeCase{"a; b; var c; d;", "[stmt a b c:var d]"},
        ShapeCase{"{ ; ; }", "[stmt null null]"},
        ShapeCase{"{ }", "null"},
        ShapeCase{"{ { a; b; } c; }", "[stmt a b c]"},
        ShapeCase{"{ c; { a; b; } }", "[stmt c [stmt a b]]"},
        ShapeCase{"switch (x) { case 1: a; b; default: c; }",
                  "(eSWITCH x [stmt (eCASE 1 a) b (eCASE null c)])"},
        ShapeCase{"switch (x) { }", "(eSWITCH x null)"},
        ShapeCase{"case 1:", "(eCASE 1 null)"},
        ShapeCase{"default: ;", "(eCASE null null)"},
        ShapeCase{"if (a) if (b) x; else y;", "(eIF a (eIFELSE b x y))"},
        ShapeCase{"if (a) {} else {}", "(eIFELSE a null null)"},
        ShapeCase{"while (c) s;", "(eWHILE c s)"},
        ShapeCase{"do s; while (c);", "(eDOWHILE s c)"},
        ShapeCase{"for (;;) s;", "(eFOR null null null s)"},
        ShapeCase{"for (var i = 0; i < 3; i++) {}", "(eFOR (= i 0):var (< i 3) (++ i null) null)"},
        ShapeCase{"for (i = 0; i < 3;) x;", "(eFOR (= i 0) (< i 3) null x)"},
        ShapeCase{"repeat (3) { a; }", "(eREPEAT 3 a)"},
        ShapeCase{"while (1) { continue; break; }", "(eWHILE 1 [stmt (eCONTINUE) (eBREAK)])"},
        ShapeCase{"return;", "(eRETURN)"},
        ShapeCase{"return x + 1;", "(eRETURN (+ x 1))"}));

// The type follows each declarator after a colon. A single declarator stands alone, while several
// gather under [decl ...]. A function prints as its call, its parameters, its body and its return
// type in angle brackets. A parameter given only as a type prints as that type, e.g. <var>.
INSTANTIATE_TEST_SUITE_P(
    Declarations, GrammarShape,
    ::testing::Values(
        ShapeCase{"var a;", "a:var"},
        ShapeCase{"const a = 1, b;", "[decl (= a 1):const b:const]"},
        ShapeCase{"wave w[4], v[];", "[decl (index w 4):wave (index v null):wave]"},
        ShapeCase{"cvar c[2][n + 1] = x;", "(= (index (index c 2) (+ n 1)) x):cvar"},
        ShapeCase{"string s = \"t\";", "(= s \"t\"):string"},
        ShapeCase{"void f() {}", "(function (call f) null null <void>)"},
        ShapeCase{"var f(var) {}", "(function (call f) <var> null <var>)"},
        ShapeCase{"var f(var a, const b[]) { return a; }",
                  "(function (call f) [params a:var (index b null):const] (eRETURN a) <var>)"},
        ShapeCase{"void f() {} f();", "[stmt (function (call f) null null <void>) (call f null)]"}));

// The shapes fix precedence and grouping. Comparisons group to the left, while ?: and = group to
// the right. Each compound assignment expands to x = x op value. Numeric literals print as their
// decimal values: 0x1F as 31, 0b101 as 5, .5 as 0.5, 1e5 as 100000 and 2.5E-1 as 0.25.
INSTANTIATE_TEST_SUITE_P(
    Expressions, GrammarShape,
    ::testing::Values(
        ShapeCase{"a < b < c;", "(< (< a b) c)"},
        ShapeCase{"x = a ? b : c ? d : e;", "(= x (eCONDEXPR a b (eCONDEXPR c d e)))"},
        ShapeCase{"1 + 2 * 3 << 1 & 4 == 5;", "(& (<< (+ 1 (* 2 3)) 1) (== 4 5))"},
        ShapeCase{"a || b && c | d ^ e & f;", "(|| a (&& b (| c (^ d (& e f)))))"},
        ShapeCase{"a - b - c / d % e;", "(- (- a b) (% (/ c d) e))"},
        ShapeCase{"a >> b <= c != d >= e;", "(!= (<= (>> a b) c) (>= d e))"},
        ShapeCase{"x = y = 3;", "(= x (= y 3))"},
        ShapeCase{"x += 2;", "(= x (+ x 2))"},
        ShapeCase{"a[i] <<= 1;", "(= (index a i) (<< (index a i) 1))"},
        ShapeCase{"x -= 1; x *= 1; x /= 1; x %= 1; x &= 1; x ^= 1; x |= 1; x >>= 1;",
                  "[stmt (= x (- x 1)) (= x (* x 1)) (= x (/ x 1)) (= x (% x 1)) (= x (& x 1)) "
                  "(= x (^ x 1)) (= x (| x 1)) (= x (>> x 1))]"},
        ShapeCase{"f();", "(call f null)"},
        ShapeCase{"f(x);", "(call f x)"},
        ShapeCase{"f(x, y = 2, g(z));", "(call f [args x (= y 2) (call g z)])"},
        ShapeCase{"f(a)(b)[c];", "(index (call (call f a) b) c)"},
        ShapeCase{"a[1][2] = -b++;", "(= (index (index a 1) 2) (eNEG (++ b null)))"},
        ShapeCase{"++x; --x; x--;", "[stmt (++ null x) (-- null x) (-- x null)]"},
        ShapeCase{"!~+-x;", "(eNOT (eINV (ePOS (eNEG x))))"},
        ShapeCase{"(a + b) * c;", "(* (+ a b) c)"},
        ShapeCase{"x = 0x1F + 0b101 + 007 + .5 + 5. + 1e5 + 2.5E-1;",
                  "(= x (+ (+ (+ (+ (+ (+ 31 5) 7) 0.5) 5) 100000) 0.25))"},
        ShapeCase{"s = L\"a\\\"b\" + 'c';", "(= s (+ L\"a\\\"b\" 'c'))"}));

// The parser stops at the first syntax error; the message names the token it
// found and, when the state can take at most four, the tokens it expected.
struct ErrorCase {
    const char* program;
    int line;
    const char* message;
};

class GrammarError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(GrammarError, ReportsOneMessageAtTheLine)
{
    const ErrorCase& c = GetParam();
    ParseOutcome outcome = parseProgram(c.program);
    // Every syntax error raises this same text; only the message says what went wrong.
    EXPECT_EQ(outcome.exception, "Syntax error while parsing sequence");
    ASSERT_EQ(outcome.messages.size(), 1u) << c.program;
    EXPECT_EQ(outcome.messages[0].text, c.message) << c.program;
    EXPECT_EQ(outcome.messages[0].line, c.line) << c.program;
    // A failed parse leaves no tree and appends no source lines.
    EXPECT_EQ(outcome.root, nullptr);
    EXPECT_TRUE(outcome.sourceLines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, GrammarError,
    ::testing::Values(
        ErrorCase{"a.b;", 1, "syntax error, unexpected $undefined, expecting ';'"},
        ErrorCase{"x = ;", 1, "syntax error, unexpected ';'"},
        ErrorCase{"var;", 1, "syntax error, unexpected ';', expecting IDENTIFIER"},
        ErrorCase{"x = 1", 1, "syntax error, unexpected $end, expecting ';'"},
        ErrorCase{"x = 1\n\n", 3, "syntax error, unexpected $end, expecting ';'"},
        ErrorCase{"if (x) {\n  a;\n", 3, "syntax error, unexpected $end"},
        ErrorCase{"f(var) {}", 1, "syntax error, unexpected KW_VAR"},
        ErrorCase{"a;\nb;\n\nc d;", 4, "syntax error, unexpected IDENTIFIER, expecting ';'"},
        // Default reductions end the outermost list first, so only $end is expected.
        ErrorCase{"a;\n/* x\n y */ }", 3, "syntax error, unexpected '}', expecting $end"},
        ErrorCase{"f(a b);", 1, "syntax error, unexpected IDENTIFIER, expecting ')' or ','"},
        ErrorCase{"a[1;", 1, "syntax error, unexpected ';', expecting ']'"},
        ErrorCase{"switch (x) y;", 1, "syntax error, unexpected IDENTIFIER, expecting '{'"},
        ErrorCase{"var x = 1, ;", 1, "syntax error, unexpected ';', expecting IDENTIFIER"},
        // Functions are defined only at the outermost level.
        ErrorCase{"void f() {} void g() { void h() {} }", 1, "syntax error, unexpected '(', expecting ',' or ';'"},
        ErrorCase{"do x; while (y)", 1, "syntax error, unexpected $end, expecting ';'"},
        ErrorCase{"else x;", 1, "syntax error, unexpected KW_ELSE, expecting $end"},
        ErrorCase{"x = (1 + 2;", 1, "syntax error, unexpected ';', expecting ')'"}));

TEST(GrammarLines, NodesCarryTheLineOfTheTokenAfterThem)
{
    // The if node is built when the parser has looked past its body for an
    // else, so it carries the line of the token after the body.
    ParseOutcome outcome = parseProgram("if (a)\n  x;\n\ny;");
    ASSERT_EQ(shape(outcome.root), "[stmt (eIF a x) y]");
    EXPECT_EQ(outcome.root->children[0]->line, 4);
    EXPECT_EQ(outcome.root->children[0]->children[1]->line, 2);
    EXPECT_EQ(outcome.root->children[1]->line, 4);
}

TEST(GrammarLines, CaseWithAStatementIsStampedOneLineEarlier)
{
    ParseOutcome outcome = parseProgram("switch (x) {\ncase 1:\n  a;\ncase 2:\n}");
    ASSERT_EQ(shape(outcome.root), "(eSWITCH x [stmt (eCASE 1 a) (eCASE 2 null)])");
    // children[1] of the switch is its body list; children[0] is the tested x.
    const auto& body = outcome.root->children[1];
    // Reduced right after "a;" on line 3, then moved back to the label's line.
    EXPECT_EQ(body->children[0]->line, 2);
    // Reduced when the lookahead "}" on line 5 showed no statement follows.
    EXPECT_EQ(body->children[1]->line, 5);
}

TEST(GrammarMarks, AssignmentTargetsAreWrittenAndCompoundCopiesAreRead)
{
    ParseOutcome outcome = parseProgram("x = y = 3;");
    const auto& outer = outcome.root;
    ASSERT_EQ(shape(outer), "(= x (= y 3))");
    // The target of each assignment, outer and nested, gets direction IN and mark 1. The literal 3
    // gets mark 2 and stays untyped.
    EXPECT_EQ(outer->children[0]->direction, Expression::IN);
    EXPECT_EQ(outer->children[0]->mark, 1);
    EXPECT_EQ(outer->children[1]->children[0]->direction, Expression::IN);
    EXPECT_EQ(outer->children[1]->children[0]->mark, 1);
    EXPECT_EQ(outer->children[1]->children[1]->mark, 2);  // the literal
    EXPECT_EQ(outer->children[1]->children[1]->varType, VarType::eNOTYPE);

    outcome = parseProgram("x += 2;");
    const auto& assign = outcome.root;
    const auto& copy = assign->children[0];
    const auto& target = assign->children[1]->children[0];
    // The expansion of "x += 2" holds two separate nodes for x, so marking one leaves the other
    // alone. children[0] keeps INOUT and mark 0, while the x inside the addition gets IN and mark
    // 1.
    EXPECT_NE(copy, target);
    EXPECT_EQ(copy->direction, Expression::INOUT);
    EXPECT_EQ(copy->mark, 0);
    EXPECT_EQ(target->direction, Expression::IN);
    EXPECT_EQ(target->mark, 1);
    EXPECT_EQ(assign->children[1]->op, ExpressionOperator::ePLUS);
}

TEST(GrammarMarks, CallsAndLiteralsAreMarked)
{
    // A call node and a string literal both get mark 2. The literal has type eSTRING and keeps its
    // quotes in text().
    ParseOutcome outcome = parseProgram("f(\"s\");");
    ASSERT_EQ(outcome.root->kind, ExpressionKind::eFUNCTIONCALL);
    EXPECT_EQ(outcome.root->mark, 2);
    // children[0] of the call is the callee name, so the single argument sits at children[1].
    const auto& literal = outcome.root->children[1];
    EXPECT_EQ(literal->mark, 2);
    EXPECT_EQ(literal->varType, VarType::eSTRING);
    EXPECT_EQ(literal->text(), "\"s\"");
}

}  // namespace
}  // namespace velora::test
