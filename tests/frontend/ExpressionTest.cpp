#include "ParseHelpers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace velora::test {
namespace {

TEST(ExpressionNames, NameEveryEnumeratorAndNothingOutside)
{
    EXPECT_EQ(Expression::kindName(ExpressionKind::eCOMMAND), "eCOMMAND");
    EXPECT_EQ(Expression::kindName(ExpressionKind::eVARIABLETYPE), "eVARIABLETYPE");
    EXPECT_EQ(Expression::kindName(ExpressionKind::eVALUE), "eVALUE");
    EXPECT_EQ(Expression::kindName(static_cast<ExpressionKind>(13)), "");
    EXPECT_EQ(Expression::kindName(static_cast<ExpressionKind>(-1)), "");

    EXPECT_EQ(Expression::commandName(ExpressionCommand::eIF), "eIF");
    EXPECT_EQ(Expression::commandName(ExpressionCommand::eCONDEXPR), "eCONDEXPR");
    EXPECT_EQ(Expression::commandName(ExpressionCommand::eNOCMD), "eNOCMD");
    EXPECT_EQ(Expression::commandName(static_cast<ExpressionCommand>(17)), "");

    EXPECT_EQ(Expression::operatorName(ExpressionOperator::eSHIFTRIGHT), ">>");
    EXPECT_EQ(Expression::operatorName(ExpressionOperator::eSHIFTLEFT), "<<");
    EXPECT_EQ(Expression::operatorName(ExpressionOperator::eLOGICALOR), "||");
    EXPECT_EQ(Expression::operatorName(ExpressionOperator::eASSIGN), "=");
    EXPECT_EQ(Expression::operatorName(ExpressionOperator::eNONE), "");
    EXPECT_EQ(Expression::operatorName(static_cast<ExpressionOperator>(22)), "");
}

TEST(ExpressionNode, DefaultsAreThoseOfAnEmptyCommand)
{
    Expression node;
    EXPECT_EQ(node.kind, ExpressionKind::eCOMMAND);
    EXPECT_EQ(node.op, ExpressionOperator::eNONE);
    EXPECT_EQ(node.command, ExpressionCommand::eNOCMD);
    EXPECT_EQ(node.varType, VarType::eNOTYPE);
    EXPECT_EQ(node.direction, Expression::INOUT);
    EXPECT_EQ(node.line, 0);
    EXPECT_EQ(node.mark, 0);
}

void collectNodes(const std::shared_ptr<Expression>& node, std::set<const Expression*>& seen)
{
    if (!node) {
        return;
    }
    seen.insert(node.get());
    for (const auto& child : node->children) {
        collectNodes(child, seen);
    }
}

TEST(ExpressionCopy, DeepCopySharesNothingWhereTheParserShared)
{
    // The target's copy and the inner operand share the index subtree.
    ParseOutcome outcome = parseProgram("a[i + 1] += 2;");
    const auto& original = outcome.root;
    ASSERT_EQ(shape(original), "(= (index a (+ i 1)) (+ (index a (+ i 1)) 2))");
    EXPECT_EQ(original->children[0]->children[1], original->children[1]->children[0]->children[1]);

    auto copy = deepCopyExpression(original);
    EXPECT_EQ(shape(copy), shape(original));
    EXPECT_NE(copy->children[0]->children[1], copy->children[1]->children[0]->children[1]);

    std::set<const Expression*> originalNodes;
    std::set<const Expression*> copiedNodes;
    collectNodes(original, originalNodes);
    collectNodes(copy, copiedNodes);
    for (const Expression* node : copiedNodes) {
        EXPECT_EQ(originalNodes.count(node), 0u);
    }
    // Every field travels, null children included.
    const auto& target = copy->children[1]->children[0];
    EXPECT_EQ(target->direction, Expression::IN);
    EXPECT_EQ(target->mark, 1);
    EXPECT_EQ(target->line, 1);
    EXPECT_EQ(deepCopyExpression(nullptr), nullptr);

    outcome = parseProgram("for (;;) x++;");
    EXPECT_EQ(shape(deepCopyExpression(outcome.root)), "(eFOR null null null (++ x null))");
}

TEST(ExpressionCopy, CopyConstructorSharesTheChildren)
{
    ParseOutcome outcome = parseProgram("f(x, y);");
    Expression copy(*outcome.root);
    EXPECT_EQ(copy.children[0], outcome.root->children[0]);
    outcome.root.reset();
    EXPECT_EQ(copy.children[1]->children[1]->text, "y");
}

TEST(ExpressionRelease, AVeryDeepChainIsReleasedWithoutRecursion)
{
    auto root = std::make_shared<Expression>();
    Expression* tip = root.get();
    for (int i = 0; i < 300000; ++i) {
        auto child = std::make_shared<Expression>();
        tip->children.push_back(child);
        tip->children.push_back(nullptr);
        tip = child.get();
    }
    // A subtree still owned elsewhere survives the release of its parent.
    std::shared_ptr<Expression> kept = root->children[0]->children[0];
    root.reset();
    int depth = 0;
    for (const Expression* node = kept.get(); !node->children.empty(); node = node->children[0].get()) {
        ++depth;
    }
    EXPECT_EQ(depth, 299998);
}

TEST(ParserContextBuilders, SetDeclarationTypeCopesWithMissingNodes)
{
    ParserContext context;
    context.nextLine();
    Expression* fresh = context.setDeclarationType(nullptr, context.makeVarType(VarType::eCVAR), false);
    EXPECT_EQ(fresh->varType, VarType::eCVAR);
    EXPECT_EQ(fresh->line, 2);
    delete fresh;

    Expression* variable = context.makeVariable("v");
    EXPECT_EQ(context.setDeclarationType(variable, nullptr, false), variable);
    EXPECT_EQ(variable->varType, VarType::eNOTYPE);
    delete variable;
}

TEST(ParserContextBuilders, FunctionTakesOverTheDeclaratorsParameters)
{
    ParserContext context;
    Expression* declarator = context.makeFunctionCall(context.makeVariable("f"), context.makeVarType(VarType::eVAR));
    std::shared_ptr<Expression> function(
        context.makeFunction(declarator, nullptr, context.makeVarType(VarType::eVOID)));
    ASSERT_EQ(function->children.size(), 4u);
    EXPECT_EQ(shape(function), "(function (call f) <var> null <void>)");
    EXPECT_EQ(function->children[0]->children.size(), 1u);
}

}  // namespace
}  // namespace velora::test
