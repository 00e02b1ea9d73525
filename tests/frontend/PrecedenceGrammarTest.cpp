// The precedence grammar must accept exactly the programs of the exact
// grammar and build the same trees with the same lines; the messages of a
// syntax error come from the exact grammar.

#include "frontend/OrdoParser.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace velora::test {
namespace {

// The result of one pass: whether the context's error flag was set, the tree as printAst prints it
// and each message as "line: text".
struct PassOutcome {
    bool failed = false;
    std::string tree;
    std::vector<std::string> messages;
};

PassOutcome parseOnce(OrdoGrammarKind grammar, const std::string& text)
{
    PassOutcome outcome;
    ParserContext context;
    context.setErrorCallback([&](const std::string& message, int line) {
        outcome.messages.push_back(std::to_string(line) + ": " + message);
        context.setError();
    });
    // Resetting after the callback is set starts the pass with the error flag clear, so failed
    // reflects this parse alone.
    context.reset();
    SourceText source(text);
    const auto root = OrdoParser::parseWith(grammar, context, source);
    // Failure is read from the flag rather than the tree, so a pass that reports an error and
    // still returns a tree counts as failed.
    outcome.failed = context.hasError();
    std::ostringstream dump;
    OrdoParser::printAst(dump, root, "");
    outcome.tree = dump.str();
    return outcome;
}

// True when the program is valid.
bool expectSameOutcome(const std::string& text)
{
    SCOPED_TRACE(text);
    const PassOutcome exact = parseOnce(OrdoGrammarKind::eExact, text);
    const PassOutcome precedence = parseOnce(OrdoGrammarKind::ePrecedence, text);
    // Trees and messages are compared only when both passes succeed; the wording of errors is
    // checked by SyntaxErrorsAreWordedByTheExactGrammar.
    EXPECT_EQ(precedence.failed, exact.failed);
    if (!exact.failed && !precedence.failed) {
        EXPECT_EQ(precedence.tree, exact.tree);
        EXPECT_EQ(precedence.messages, exact.messages);
    }
    // Validity follows the exact grammar, and callers count it so that the random input is not
    // almost all refused.
    return !exact.failed;
}

// Random programs: expressions of every operator, nested to a few levels,
// in statements of every kind, spread over lines. Some are not valid Ordo;
// both grammars must then refuse them.
class ProgramMaker {
public:
    // A fixed seed makes every run build the same programs, so a failure can be reproduced.
    explicit ProgramMaker(unsigned seed) : random_(seed) {}

    std::string program()
    {
        std::string text;
        const int statements = pick(1, 4);
        for (int i = 0; i < statements; ++i) {
            text += statement(2);
        }
        return text;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // About one call in six yields a newline instead of a space, so parts of one expression land
    // on different lines and lines get compared too.
    const char* space() { return pick(0, 5) == 0 ? "\n" : " "; }

    std::string expression(int depth)
    {
        static const char* const kBinary[] = {"*", "/", "%", "+", "-", "<<", ">>", "<", ">", "<=", ">=",
                                              "==", "!=", "&", "^", "|", "&&", "||", "=", "+=", "<<="};
        static const char* const kUnary[] = {"-", "+", "~", "!", "++", "--"};
        if (depth <= 0) {
            static const char* const kLeaves[] = {"a", "b", "c1", "2", "0x1F", "3.5", "\"s\""};
            return kLeaves[pick(0, 6)];
        }
        // Draws 0 to 5 give parentheses, a prefix operator, a conditional, a call, an index or a
        // postfix operator; draws 6 to 9 all give a binary operator, making binary forms the most
        // common.
        switch (pick(0, 9)) {
        case 0:
            return std::string("(") + expression(depth - 1) + ")";
        case 1:
            return std::string(kUnary[pick(0, 5)]) + expression(depth - 1);
        case 2:
            return expression(depth - 1) + space() + "?" + space() + expression(depth - 1) + " : " +
                   expression(depth - 1);
        case 3:
            return "f(" + (pick(0, 1) ? expression(depth - 1) + ", " + expression(depth - 1) : std::string()) + ")";
        case 4:
            return expression(depth - 1) + "[" + expression(depth - 1) + "]";
        case 5:
            return expression(depth - 1) + (pick(0, 1) ? "++" : "--");
        default:
            // Binary forms include assignments, so a left operand that cannot be assigned yields a
            // program that both grammars must refuse.
            return expression(depth - 1) + space() + kBinary[pick(0, 20)] + space() + expression(depth - 1);
        }
    }

    std::string statement(int depth)
    {
        // At depth zero only the three simple statements are drawn, which bounds the recursion:
        // statement(2) nests at most two levels.
        switch (depth <= 0 ? pick(0, 2) : pick(0, 9)) {
        case 0:
            return expression(3) + ";\n";
        case 1:
            return "var x = " + expression(3) + ", y;\n";
        case 2:
            return "cvar z[" + expression(2) + "];\n";
        case 3:
            return "if (" + expression(2) + ")" + space() + statement(depth - 1) +
                   (pick(0, 1) ? "else " + statement(depth - 1) : std::string());
        case 4:
            return "while (" + expression(2) + ") {" + space() + statement(depth - 1) + "}\n";
        case 5:
            return "for (var i = 0; " + expression(2) + "; i++) " + statement(depth - 1);
        case 6:
            return "switch (" + expression(1) + ") {\ncase " + expression(2) + ":" + space() +
                   statement(depth - 1) + "default: break;\n}\n";
        case 7:
            return "var g(const p, var q) {\n" + statement(depth - 1) + "return " + expression(2) + ";\n}\n";
        case 8:
            return "repeat (" + expression(1) + ") " + statement(depth - 1);
        default:
            return "{\n" + statement(depth - 1) + statement(depth - 1) + "}\n";
        }
    }

    std::mt19937 random_;
};

TEST(PrecedenceGrammar, AcceptsTheSameProgramsAsTheExactGrammarWithTheSameTrees)
{
    // 3000 programs from seed 19; each must get the same verdict from both grammars and, when
    // valid, the same tree.
    ProgramMaker maker(19);
    int valid = 0;
    for (int i = 0; i < 3000; ++i) {
        valid += expectSameOutcome(maker.program()) ? 1 : 0;
    }
    // The comparison means something only when many programs are valid.
    EXPECT_GT(valid, 500);
}

TEST(PrecedenceGrammar, RefusesWhatTheExactGrammarRefuses)
{
    // Token soup: mostly not Ordo, here and there a program.
    static const char* const kTokens[] = {"a", "1", "(", ")", "[", "]", "+", "-", "*", "=", "+=", "?", ":", ";",
                                          "{", "}", ",", "var", "if", "else", "case", "!", "++", "&&", "<"};
    // Each text has one to nine tokens drawn from all 25, each followed by a space.
    std::mt19937 random(7);
    int valid = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = std::uniform_int_distribution<int>(1, 9)(random);
        for (int t = 0; t < length; ++t) {
            text += kTokens[std::uniform_int_distribution<int>(0, 24)(random)];
            text += ' ';
        }
        valid += expectSameOutcome(text) ? 1 : 0;
    }
    EXPECT_GT(valid, 50);
}

TEST(PrecedenceGrammar, OperandsThatOnlyTheCascadeRefusesAreRefused)
{
    // Each text puts an expression the exact grammar's cascade does not allow in that position,
    // such as a sum as the target of '=', an assignment as the last operand of a conditional, a
    // case label or an array size.
    for (const char* text : {"a + b = c;", "a + -b = c;", "x = a ? b : c = d;", "switch (x) { case y = 1: z; }",
                             "var d[n = 2];", "a = b ? c : d ? e : f = g;", "a < b = c;"}) {
        EXPECT_FALSE(expectSameOutcome(text));
    }
    // Parentheses make the same conditional a primary expression, which may then be assigned to.
    EXPECT_TRUE(expectSameOutcome("(a ? b : c) = d;"));
}

TEST(PrecedenceGrammar, PostfixFormsBindTighterThanPrefixOnes)
{
    // Postfix forms bind tighter, so '-a[1]' negates 'a[1]' and '++a++' applies the prefix to
    // 'a++'; these texts also show that prefix and postfix expressions are accepted as targets.
    for (const char* text : {"-a[1];", "++a++;", "!f(x)++;", "--a--;", "-a(1)(2)[3];", "x = -b++ * ~c[2];",
                             "++a = 1;", "-a = b;", "a++ = 1;", "~(a)[1]--;", "f(-a, !b[c--])[0];"}) {
        EXPECT_TRUE(expectSameOutcome(text));
    }
    // Missing operands, an empty index, an empty argument and a name straight after a postfix
    // operator are all refused.
    for (const char* text : {"a++ ++ b;", "-;", "a[];", "f(,);", "++;"}) {
        EXPECT_FALSE(expectSameOutcome(text));
    }
}

TEST(PrecedenceGrammar, SyntaxErrorsAreWordedByTheExactGrammar)
{
    for (const char* text : {"a + b = c;", "x = a ? b : c = d;", "case x = 1: y;", "a * * b;", "a ? b;",
                             "f(a, b;", "x = 1 +\n\n;", "a; @ b c;"}) {
        // Each text is a syntax error: OrdoParser::parse must throw and report the same messages,
        // lines included, as an exact-grammar pass.
        SCOPED_TRACE(text);
        std::vector<std::string> messages;
        ParserContext context;
        context.setErrorCallback([&](const std::string& message, int line) {
            messages.push_back(std::to_string(line) + ": " + message);
            context.setError();
        });
        std::vector<std::string> lines;
        EXPECT_ANY_THROW(OrdoParser::parse(context, text, lines));
        const PassOutcome exact = parseOnce(OrdoGrammarKind::eExact, text);
        EXPECT_EQ(messages, exact.messages);
        // Requiring a non-empty list stops two parses that report nothing from matching just by
        // being equally empty.
        EXPECT_FALSE(messages.empty());
    }
}

}  // namespace
}  // namespace velora::test
