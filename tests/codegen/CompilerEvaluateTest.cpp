/*
 * Tests evaluate and evalValue on parsed programs and hand-built nodes. The tests cover how
 * statements, declarations and literals become results, and which messages misuse of variables
 * produces. They also check that the evaluation depth returns to zero after a node yields nothing
 * and after an internal error is thrown, and that a cancelled compile yields no commands.
 */
#include "CompilerFixture.hpp"

#include "frontend/Expression.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;
using ::testing::StartsWith;

using Evaluation = CompilerTest;

TEST_F(Evaluation, AnEmptyStatementIsReportedAndTheStatementsAfterItStillRun)
{
    EXPECT_THAT(compile("var a = 1;\n;\nvar b = 2;\n"),
                ElementsAre("cwvf 5242816", "start0:", "st R0, 146", "addi R1, R0, 1", "addi R2, R0, 2", "wwvf", "nop", "end"));
    ASSERT_EQ(report().size(), 1u);
    EXPECT_THAT(report()[0], ::testing::EndsWith(": broken or empty statement list detected"));
    EXPECT_THAT(report()[0], StartsWith("W "));
}

TEST_F(Evaluation, UseAndDeclarationOfVariables)
{
    struct Case {
        const char* source;
        std::vector<std::string> report;
    };
    // Each case must record exactly the one message shown.
    const Case cases[] = {
        {"var x;\nvar y = 1;\ny = x;\n", {"E 3: tried to access uninitialized variable 'x'"}},
        {"var y = 1;\ny = z;\n", {"E 2: tried to access unknown variable 'z'"}},
        {"void v;\n", {"E 1: can't assign the type-less variable 'v'"}},
        {"var x = 1;\nvar x = 2;\n", {"E 2: tried to define 'x' but it is already defined"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Compiler compiler(config, constants, front);
        // Only the messages are compared, so it doesn't matter whether the compile throws.
        try {
            compiler.compile(c.source);
        } catch (const CompilerException&) {
        }
        std::vector<std::string> lines;
        for (const auto& m : compiler.getMessages()) {
            lines.push_back((m.type == 0 ? "E " : "W ") + std::to_string(m.line) + ": " + m.text);
        }
        EXPECT_EQ(lines, c.report);
    }
}

TEST_F(Evaluation, AnAssignmentTargetNeedNotHoldAValue)
{
    // Declaring x without a value and assigning it later is accepted; only reading an
    // uninitialized variable is refused.
    EXPECT_THAT(compile("var x;\nx = 4;\n"), ElementsAre("cwvf 5242816", "start0:", "st R0, 146", "addi R1, R0, 4", "wwvf", "nop", "end"));
    EXPECT_TRUE(report().empty());
}

TEST_F(Evaluation, AWaveDeclarationHoldsAFreshGeneratedWave)
{
    Compiler& c = compiler();
    auto global = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    auto root = c.parse("\n\n\n\n\n\nwave w;\n");
    auto result = c.evaluate(root, global);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->valueCount(), 1u);
    EXPECT_EQ(result->getVarType(), VarType::eWAVE);
    EXPECT_THAT(result->getValue().toString(), StartsWith("__w_7_"));
    EXPECT_EQ(result->text, "w");
    // The generated wave is registered in the front table under that same name.
    EXPECT_TRUE(front->hasWaveform(result->getValue().toString()));
}

TEST_F(Evaluation, LiteralsAndTheirTexts)
{
    struct Case {
        const char* source;
        VarType type;
        const char* text;
    };
    // The text rounds numbers to five significant digits: 2.718281828 shows as 2.7183 and 1000000
    // as 1e+06, while 12345 stays whole.
    const Case cases[] = {
        {"2.718281828;", VarType::eCONST, "2.7183"},
        {"1000000;", VarType::eCONST, "1e+06"},
        {"12345;", VarType::eCONST, "12345"},
        {"0.5;", VarType::eCONST, "0.5"},
        {"'abc';", VarType::eSTRING, "abc"},
        {"\"abc\";", VarType::eSTRING, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto root = compiler().parse(c.source);
        ASSERT_TRUE(root);
        auto result = compiler().evalValue(root);
        EXPECT_EQ(result->getVarType(), c.type);
        EXPECT_EQ(result->text, c.text);
    }
    // Only the text is rounded; the value keeps its full precision.
    auto number = compiler().evalValue(compiler().parse("2.718281828;"));
    EXPECT_EQ(number->getValue().toDouble(), 2.718281828);
}

TEST_F(Evaluation, OnlyAMatchingPairOfQuotesIsRemoved)
{
    SymbolTable names;
    auto literal = std::make_shared<Expression>();
    literal->kind = ExpressionKind::eVALUE;
    literal->varType = VarType::eSTRING;
    // A quote is stripped only when the first and last characters are the same quote. '"abc''
    // stays whole, a lone '"' counts as its own pair and becomes empty, and an inner quote of the
    // other kind survives.
    for (auto [written, kept] : {std::pair{"\"abc'", "\"abc'"}, {"\"", ""}, {"''", ""}, {"'a\"b'", "a\"b"}}) {
        literal->setSymbol(names.intern(written));
        EXPECT_EQ(compiler().evalValue(literal)->getValue().toString(), kept) << written;
    }
}

TEST_F(Evaluation, NodesWithoutValueGiveNoResult)
{
    auto global = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    // A null node and a bare type node both yield null, and neither leaves the depth raised.
    EXPECT_EQ(compiler().evaluate(nullptr, global), nullptr);
    auto typeNode = std::make_shared<Expression>();
    typeNode->kind = ExpressionKind::eVARIABLETYPE;
    EXPECT_EQ(compiler().evaluate(typeNode, global), nullptr);
    EXPECT_EQ(probe().evalDepth(), 0u);
}

TEST_F(Evaluation, DepthIsRestoredWhenAnEvaluationThrows)
{
    auto global = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    auto parameters = std::make_shared<Expression>();
    parameters->kind = ExpressionKind::ePARAMLIST;
    auto list = std::make_shared<Expression>();
    list->kind = ExpressionKind::eSTMTLIST;
    list->children.push_back(parameters);

    // A parameter list evaluated directly, or met inside a statement list, is an internal error
    // and throws.
    try {
        compiler().evaluate(parameters, global);
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "Internal compiler error: type ePARAMLIST should never need to be evaluated.");
    }
    try {
        compiler().evaluate(list, global);
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "Internal compiler error: type ePARAMLIST should never appear in a statement list.");
    }
    // The depth is back at 0 after both throws, so the nesting was unwound.
    EXPECT_EQ(probe().evalDepth(), 0u);
}

TEST_F(Evaluation, ACancelledEvaluationYieldsNothing)
{
    // A cancel callback that asks to stop every time it is polled.
    struct Stop : CancelCallback {
        bool poll() override { return true; }
    };
    auto stop = std::make_shared<Stop>();
    compiler().setCancelCallback(stop);
    auto [commands, table] = compiler().compile("var x = 1;\n");
    // The cancelled compile still returns a table but no commands.
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(table);
}
