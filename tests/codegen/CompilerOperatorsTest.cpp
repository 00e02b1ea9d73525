/*
 * Tests evalOperator on parsed and hand-built expressions. A refused operator still gives a typed
 * result, and an operand that yields nothing gives an empty result. Malformed operator nodes
 * report errors at their lines. Assignments get texts that join both sides, and increment errors
 * name their operand by its text.
 */
#include "CompilerFixture.hpp"

#include "frontend/Expression.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;

using Operators = CompilerTest;

TEST_F(Operators, ExclusiveOrIsRefusedButKeepsTheCombinedType)
{
    auto global = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    auto root = compiler().parse("\n1 ^ 2;\n");
    auto result = compiler().evaluate(root, global);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getVarType(), VarType::eCONST);
    // The result keeps const, the type of its two const operands, but gets no text.
    EXPECT_EQ(result->text, "");
    EXPECT_THAT(report(), ElementsAre("E 2: XOR operations are not supported"));
}

TEST_F(Operators, AnOperandThatYieldsNothingGivesAnEmptyResult)
{
    auto global = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    auto typeNode = std::make_shared<Expression>();
    typeNode->kind = ExpressionKind::eVARIABLETYPE;
    auto value = std::make_shared<Expression>();
    value->kind = ExpressionKind::eVALUE;
    value->setNumber(1);
    auto op = std::make_shared<Expression>();
    op->kind = ExpressionKind::eOPERATOR;
    op->op = ExpressionOperator::ePLUS;
    // The left operand is a bare type node, which evaluates to nothing.
    op->children = {typeNode, value};

    auto result = compiler().evalOperator(op, global);
    // The result has no values and no message is recorded: an operand that yields nothing makes
    // the operator give nothing.
    EXPECT_EQ(result->valueCount(), 0u);
    EXPECT_TRUE(report().empty());
}

TEST_F(Operators, MalformedOperatorNodes)
{
    auto global = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    probe().currentLine() = 4;
    // A null node has no line of its own, so its error uses the current line, 4. The other two
    // nodes report their own lines, 5 and 7.
    compiler().evalOperator(nullptr, global);

    auto notOperator = std::make_shared<Expression>();
    notOperator->kind = ExpressionKind::eVALUE;
    notOperator->line = 5;
    compiler().evalOperator(notOperator, global);

    auto noOperator = std::make_shared<Expression>();
    noOperator->kind = ExpressionKind::eOPERATOR;
    noOperator->line = 7;
    compiler().evalOperator(noOperator, global);

    EXPECT_THAT(report(), ElementsAre("E 4: empty operation, something went wrong", "E 5: no valid operation type",
                                      "E 7: operation without operator, something went wrong"));
}

TEST_F(Operators, AssignmentTextJoinsBothSides)
{
    auto global = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    auto result = compiler().evaluate(compiler().parse("cvar c = 2.5;"), global);
    // The text joins the target's name, '=' and the value's text.
    EXPECT_EQ(result->text, "c = 2.5");
    EXPECT_EQ(result->getVarType(), VarType::eCVAR);
    EXPECT_EQ(result->getValue(), Value(2.5));
}

// A compile builds no texts, but ++ and -- still name their operand by its
// text, whatever its form.
TEST_F(Operators, AStepOnAValueNamesItsOperandInACompile)
{
    compileFailure("const c = 1;\n(c + 2)++;\ncvar k = 1;\nk--;\n--(k);\n'w'++;\n");
    EXPECT_THAT(report(), ElementsAre("E 2: can't increment const value c + 2", "E 6: can't increment string value w"));
}
