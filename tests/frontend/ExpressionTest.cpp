/*
 * Tests the syntax tree's nodes, lists, symbol table and parser builders. The tests parse small
 * programs through the test helpers and compare trees by shape's text. Deep copies must share no
 * nodes, while the copy constructor shares child pointers. Other tests build trees large enough to
 * move storage, check that packed fields and the number-or-symbol word survive copies, and check
 * that interned names keep their addresses and ids. Node lists are compared entry by entry after
 * growth, truncation, copies and moves.
 */
#include "ParseHelpers.hpp"

#include "frontend/SyntaxTree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora::test {
namespace {

TEST(ExpressionNames, NameEveryEnumeratorAndNothingOutside)
{
    EXPECT_EQ(Expression::kindName(ExpressionKind::eCOMMAND), "eCOMMAND");
    EXPECT_EQ(Expression::kindName(ExpressionKind::eVARIABLETYPE), "eVARIABLETYPE");
    EXPECT_EQ(Expression::kindName(ExpressionKind::eVALUE), "eVALUE");
    // A value cast from outside the enumeration gets an empty name rather than undefined
    // behaviour.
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
    // eNONE is an enumerator, yet its name is empty, like an out-of-range value.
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

// Collects the address of every non-null node reachable from node. A shared subtree is counted
// once because of the set. Recursion goes as deep as the tree, which is fine for the small trees
// used here.
void collectNodes(ExpressionRef node, std::set<const Expression*>& seen)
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
    // The parser reuses one (+ i 1) node for both index expressions, so the copy test below has
    // sharing to undo.
    EXPECT_EQ(original->children[0]->children[1], original->children[1]->children[0]->children[1]);

    auto copy = deepCopyExpression(original);
    EXPECT_EQ(shape(copy), shape(original));
    // Copying must split the shared subtree into two distinct nodes while keeping the same shape.
    EXPECT_NE(copy->children[0]->children[1], copy->children[1]->children[0]->children[1]);

    std::set<const Expression*> originalNodes;
    std::set<const Expression*> copiedNodes;
    collectNodes(original, originalNodes);
    collectNodes(copy, copiedNodes);
    // No node address of the copy may occur in the original, not even for leaves.
    for (const Expression* node : copiedNodes) {
        EXPECT_EQ(originalNodes.count(node), 0u);
    }
    // Every field travels, null children included.
    const auto& target = copy->children[1]->children[0];
    // The index under the "+" is a read, so its direction is IN. Mark and line come from the
    // parser and must be copied unchanged.
    EXPECT_EQ(target->direction, Expression::IN);
    EXPECT_EQ(target->mark, 1);
    EXPECT_EQ(target->line, 1);
    EXPECT_EQ(deepCopyExpression(nullptr), nullptr);

    outcome = parseProgram("for (;;) x++;");
    // The empty for header has three null children, and the copy keeps them as nulls.
    EXPECT_EQ(shape(deepCopyExpression(outcome.root)), "(eFOR null null null (++ x null))");
}

TEST(ExpressionCopy, CopyConstructorSharesTheChildren)
{
    ParseOutcome outcome = parseProgram("f(x, y);");
    Expression copy(*outcome.root);
    // The copy constructor copies child pointers, not the children themselves.
    EXPECT_EQ(copy.children[0], outcome.root->children[0]);
    // The children live in the tree, which the root keeps alive.
    EXPECT_EQ(copy.children[1]->children[1]->text(), "y");
}

TEST(ExpressionRelease, AVeryDeepChainIsReleasedWithoutRecursion)
{
    auto tree = std::make_unique<SyntaxTree>();
    Expression* root = tree->make();
    Expression* tip = root;
    // Each level gets a real child and a null sibling, so the chain has 300,001 nodes.
    for (int i = 0; i < 300000; ++i) {
        Expression* child = tree->make();
        tree->append(*tip, child);
        tree->append(*tip, nullptr);
        tip = child;
    }
    // A node held through the shared root lives as long as the tree.
    std::shared_ptr<Expression> shared = SyntaxTree::share(std::move(tree), root);
    // The aliasing constructor points at the node two levels down while sharing ownership of the
    // tree.
    std::shared_ptr<Expression> kept(shared, root->children[0]->children[0]);
    // The tree is not freed here because kept still shares its ownership.
    shared.reset();
    int depth = 0;
    for (const Expression* node = kept.get(); !node->children.empty(); node = node->children[0]) {
        ++depth;
    }
    // kept starts at level 2, and the last node at level 300,000 has no children. That gives
    // 300,000 − 2 = 299,998 steps.
    EXPECT_EQ(depth, 299998);
    // The last owner goes, so the entire 300,001-node chain is freed here.
    kept.reset();
}

TEST(ExpressionList, ListsGrowingBetweenOtherNodesKeepEveryChild)
{
    // Slots that growing lists leave behind are handed to later nodes; no
    // list may lose an entry to them.
    ParserContext context;
    Expression* outer = nullptr;
    Expression* inner = nullptr;
    // A list made from nothing starts with a null entry.
    std::vector<Expression*> outerItems{nullptr};
    std::vector<Expression*> innerItems{nullptr};
    // Past 4096 entries a list has slots of its own.
    for (int i = 0; i < 9000; ++i) {
        // Other nodes are made between appends, so each list grows while interleaved with other
        // allocations.
        Expression* sum = context.makeOperator(context.makeNumber(i), context.makeVariable("x"), ExpressionOperator::ePLUS);
        outer = context.appendStatement(outer, sum);
        outerItems.push_back(sum);
        if (i % 3 == 0) {
            Expression* item = context.makeNumber(-i);
            // Only every third iteration adds an argument, which gives 3,000 items after the null
            // head.
            inner = context.appendArgument(inner, item);
            innerItems.push_back(item);
        }
    }
    ASSERT_EQ(outer->children.size(), outerItems.size());
    for (std::size_t i = 1; i < outerItems.size(); ++i) {
        ASSERT_EQ(outer->children[i], outerItems[i]) << i;
        // Index 0 is the null head, so entry i holds the sum made in iteration i − 1.
        EXPECT_EQ(outer->children[i]->children[0]->number(), static_cast<double>(i - 1));
        EXPECT_EQ(outer->children[i]->children[1]->text(), "x");
    }
    ASSERT_EQ(inner->children.size(), innerItems.size());
    for (std::size_t i = 0; i < innerItems.size(); ++i) {
        ASSERT_EQ(inner->children[i], innerItems[i]) << i;
    }
}

TEST(ExpressionList, ALongListCutBackGrowsAgainFromItsNewEnd)
{
    // A long list keeps its count apart from its pointer; cutting it back
    // and growing it again must use the count it was cut to.
    ParserContext context;
    Expression* list = nullptr;
    for (int i = 0; i < 5000; ++i) {
        list = context.appendStatement(list, context.makeNumber(i));
    }
    // 5,000 appends plus the null head give 5,001 entries.
    ASSERT_EQ(list->children.size(), 5001u);
    // The cut keeps indices 0 to 4499. Index 4499 holds the number 4498, because index k holds k −
    // 1.
    list->children.truncate(4500);
    Expression* added = context.makeVariable("after");
    // appendStatement returns the same list node, not a new one.
    EXPECT_EQ(context.appendStatement(list, added), list);
    ASSERT_EQ(list->children.size(), 4501u);
    EXPECT_EQ(list->children[4500], added);
    EXPECT_EQ(list->children[4499]->number(), 4498.0);

    // A two-entry list is cut to one, so the next append must land at index 1 and not after the
    // dropped entry.
    Expression* shortList = context.makeNode(ExpressionKind::eARGLIST, added, nullptr);
    shortList->children.truncate(1);
    context.appendArgument(shortList, list);
    ASSERT_EQ(shortList->children.size(), 2u);
    EXPECT_EQ(shortList->children[1], list);
}

TEST(ExpressionList, ALargeProgramsTreeKeepsEveryNodeListAndNameWhereItsStorageMovesToLargePages)
{
    // Past a few thousand nodes the tree's chunks are whole large pages, and
    // a list past 131,072 entries has slots mapped on their own: nothing
    // made before or after a move may change.
    ParserContext context;
    constexpr int kStatements = 140000;
    Expression* program = nullptr;
    std::vector<Expression*> calls;
    calls.reserve(kStatements);
    for (int i = 0; i < kStatements; ++i) {
        // An argument list made from two nodes starts with the first node itself, not with a null
        // entry, so each call ends up with three arguments.
        Expression* arguments = context.appendArgument(context.makeNumber(i + 0.5), context.makeVariable("a"));
        // With 140,000 calls, names n0 to n49999 repeat, so interning is tested under many
        // repeats.
        arguments = context.appendArgument(arguments, context.makeVariable(("n" + std::to_string(i % 50000)).c_str()));
        Expression* call = context.makeFunctionCall(context.makeVariable("f"), arguments);
        program = context.appendStatement(program, call);
        calls.push_back(call);
    }
    // The + 1 is the program list's null head.
    ASSERT_EQ(program->children.size(), calls.size() + 1);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(program->children[i + 1], calls[i]) << i;
        const Expression& arguments = *calls[i]->children[1];
        ASSERT_EQ(arguments.children.size(), 3u) << i;
        EXPECT_EQ(arguments.children[0]->number(), static_cast<double>(i) + 0.5);
        EXPECT_EQ(arguments.children[2]->text(), "n" + std::to_string(i % 50000));
        // Calls i and i % 50000 use the same name text, so they must share one symbol pointer.
        EXPECT_EQ(arguments.children[2]->symbol(), calls[i % 50000]->children[1]->children[2]->symbol());
    }
}

TEST(ExpressionList, OneOrTwoChildrenSurviveCopiesMovesAndCutsWhereverTheyLive)
{
    // One or two children are kept as distances from the list; a child far
    // from the tree (here one on the stack) must be kept all the same.
    SyntaxTree tree;
    Expression farNode;
    Expression* const far = &farNode;
    Expression* near = tree.make(ExpressionKind::eVARIABLE, 1);
    struct Case {
        Expression* first;
        Expression* second;
    };
    // The four cases cover a tree node and a stack node in each position, plus a null in either
    // position.
    for (const Case& entries : {Case{near, nullptr}, Case{near, far}, Case{far, near}, Case{nullptr, near}}) {
        Expression* parent = tree.make(ExpressionKind::eOPERATOR, 1);
        tree.setChildren(*parent, {entries.first, entries.second});
        ASSERT_EQ(parent->children.size(), 2u);
        EXPECT_EQ(parent->children[0], entries.first);
        EXPECT_EQ(parent->children[1], entries.second);

        // Copying and then moving the children must keep both entries, wherever their nodes live.
        Expression copy(*parent);
        ExpressionList moved = std::move(copy.children);
        EXPECT_EQ(moved.size(), 2u);
        EXPECT_EQ(moved[0], entries.first);
        EXPECT_EQ(moved[1], entries.second);

        // Appending past two entries must keep the existing second entry in place.
        tree.append(*parent, near);
        ASSERT_EQ(parent->children.size(), 3u);
        EXPECT_EQ(parent->children[1], entries.second);
        EXPECT_EQ(parent->children[2], near);

        Expression* cut = tree.make(ExpressionKind::eARGLIST, 1);
        tree.setChildren(*cut, {entries.first, entries.second});
        // After cutting to one entry, the next append goes at index 1.
        cut->children.truncate(1);
        ASSERT_EQ(cut->children.size(), 1u);
        EXPECT_EQ(cut->children[0], entries.first);
        tree.append(*cut, far);
        EXPECT_EQ(cut->children[1], far);
        // Truncating to zero leaves an empty list.
        cut->children.truncate(0);
        EXPECT_TRUE(cut->children.empty());
    }

    // Numbers with and without room in the node's word read back alike.
    for (double value : {0.0, -0.0, 3.0, -2.5, 0.1, 1e300, -4294967296.0}) {
        Expression* literal = tree.make(ExpressionKind::eVALUE, 1);
        tree.setNumber(*literal, value);
        // signbit is checked because == treats −0.0 and 0.0 as equal.
        EXPECT_EQ(std::signbit(literal->number()), std::signbit(value));
        EXPECT_EQ(literal->number(), value);
        EXPECT_TRUE(literal->children.empty());
        // The copy constructor must carry the stored number as well.
        EXPECT_EQ(Expression(*literal).number(), value);
    }
}

TEST(Expression, ANameOrANumberSharesTheWordOfTheChildrenALeafDoesNotHave)
{
    SymbolTable names;
    Expression number;
    number.setNumber(2.5);
    Expression name;
    name.setSymbol(names.intern("x"));
    // The copies are taken before the value changes, so each copy must hold its own value rather
    // than share it.
    const Expression numberCopy = number;
    const Expression nameCopy = name;
    number.setNumber(-1.0);
    EXPECT_EQ(numberCopy.number(), 2.5);
    EXPECT_EQ(number.number(), -1.0);
    EXPECT_TRUE(numberCopy.children.empty());
    EXPECT_EQ(nameCopy.symbol(), name.symbol());
    EXPECT_EQ(nameCopy.text(), "x");
    // A name node reads 0.0 as its number.
    EXPECT_EQ(nameCopy.number(), 0.0);
    EXPECT_TRUE(nameCopy.children.empty());

    // Children take the word over: the value is gone, nothing dangles.
    number.children.push_back(&name);
    ASSERT_EQ(number.children.size(), 1u);
    EXPECT_EQ(number.children[0], &name);
    EXPECT_EQ(number.number(), 0.0);
    // Assigning children clears the symbol, so text() reads empty.
    name.children = {&number, nullptr};
    EXPECT_EQ(name.symbol(), nullptr);
    EXPECT_EQ(name.text(), "");
    EXPECT_EQ(name.children.size(), 2u);

    SyntaxTree tree;
    Expression* literal = tree.make(ExpressionKind::eVALUE, 1);
    tree.setNumber(*literal, 0.125);
    // tree.copy keeps the number of a leaf.
    EXPECT_EQ(tree.copy(*literal)->number(), 0.125);
    Expression* other = tree.make();
    // Appending inside a tree also drops the value, as push_back does.
    tree.append(*literal, other);
    EXPECT_EQ(literal->number(), 0.0);
    ASSERT_EQ(literal->children.size(), 1u);
    EXPECT_EQ(literal->children[0], other);
}

TEST(Expression, EveryValueOfEveryFieldSurvivesThePacking)
{
    // The kinds, flags and declared type share one word; each field must
    // hold every value its enumeration has.
    Expression node;
    // Every kind, operator and command combination is tried. varType, direction and mark cycle
    // through values by the loop counters, so neighbouring fields see changing bits.
    for (int kind = 0; kind <= static_cast<int>(ExpressionKind::eVALUE); ++kind) {
        for (int op = 0; op <= static_cast<int>(ExpressionOperator::eNONE); ++op) {
            for (int command = 0; command <= static_cast<int>(ExpressionCommand::eNOCMD); ++command) {
                node.kind = static_cast<ExpressionKind>(kind);
                node.op = static_cast<ExpressionOperator>(op);
                node.command = static_cast<ExpressionCommand>(command);
                node.varType = static_cast<VarType>(command % 7);
                node.direction = static_cast<Expression::Direction>(op % 3);
                node.mark = static_cast<uint8_t>(kind % 3);
                // Each field is read back from a copy, so the copy keeps the packed word intact.
                const Expression copy = node;
                ASSERT_EQ(copy.kind, static_cast<ExpressionKind>(kind));
                ASSERT_EQ(copy.op, static_cast<ExpressionOperator>(op));
                ASSERT_EQ(copy.command, static_cast<ExpressionCommand>(command));
                ASSERT_EQ(copy.varType, static_cast<VarType>(command % 7));
                ASSERT_EQ(copy.direction, static_cast<Expression::Direction>(op % 3));
                ASSERT_EQ(copy.mark, kind % 3);
            }
        }
    }
    node.setNumber(-2.5);
    // line is set to the largest int, so it must not overlap the packed fields.
    node.line = 2147483647;
    EXPECT_EQ(node.number(), -2.5);
    EXPECT_EQ(node.line, 2147483647);
    // The loop left kind at eVALUE, and neither setNumber nor line may change it.
    EXPECT_EQ(node.kind, ExpressionKind::eVALUE);
}

TEST(SymbolTable, ANameIsStoredOnceWithTheHashOfItsText)
{
    SymbolTable names;
    const Symbol* first = names.intern("alpha");
    for (int i = 0; i < 1000; ++i) {
        names.intern("n" + std::to_string(i));
    }
    // The text is built at run time, so the lookup matches by content and not by pointer.
    EXPECT_EQ(names.intern(std::string("alp") + "ha"), first);
    EXPECT_EQ(first->name, "alpha");
    EXPECT_EQ(first->hash, std::hash<std::string>{}("alpha"));
    // Ids follow interning order from 0, so "n999", the 1001st name, gets id 1000.
    EXPECT_EQ(first->id, 0u);
    EXPECT_EQ(names.intern("n999")->id, 1000u);
    EXPECT_EQ(names.size(), 1001u);
}

TEST(SymbolTable, SymbolsKeepTheirAddressesAndIdsWhileTheTableGrowsIntoLargePages)
{
    // 150,000 names fill symbol chunks in slices of large pages and a slot
    // table of its own; every name is found again where it was made.
    SymbolTable names;
    std::vector<const Symbol*> made;
    for (int i = 0; i < 150000; ++i) {
        made.push_back(names.intern("name_" + std::to_string(i)));
    }
    ASSERT_EQ(names.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        const std::string text = "name_" + std::to_string(i);
        // Re-interning returns the first pointer, so symbols never moved while the table grew.
        ASSERT_EQ(names.intern(text), made[i]) << i;
        EXPECT_EQ(made[i]->name, text);
        EXPECT_EQ(made[i]->id, i);
    }
    EXPECT_EQ(names.size(), made.size());
}

TEST(SymbolTable, AfterTheIndexIsDroppedEveryNameIsFoundAgainAndNewOnesGoOnNumbering)
{
    // Sizes around the first table's limit (48 names in 64 slots) and one
    // that needs several doublings when the index comes back.
    for (const int count : {0, 1, 48, 49, 5000}) {
        SCOPED_TRACE(count);
        SymbolTable names;
        std::vector<const Symbol*> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(names.intern("v" + std::to_string(i)));
        }
        names.dropIndex();
        // Names are looked up in reverse after the index is dropped and must still resolve to the
        // original symbols.
        for (int i = count - 1; i >= 0; --i) {
            ASSERT_EQ(names.intern("v" + std::to_string(i)), made[i]);
        }
        names.dropIndex();
        const Symbol* fresh = names.intern("fresh");
        // New ids continue from the number of existing names: count names were made, so fresh gets
        // id count.
        EXPECT_EQ(fresh->id, static_cast<uint32_t>(count));
        EXPECT_EQ(names.intern("fresh"), fresh);
        EXPECT_EQ(names.size(), static_cast<std::size_t>(count) + 1);
    }
}

TEST(ExpressionList, AListFilledOutsideATreeKeepsItsOwnPointers)
{
    Expression a;
    Expression b;
    ExpressionList list{&a, nullptr};
    list.push_back(&b);
    // A copy of a list made outside a tree is independent, so pushing to it leaves the original at
    // 3 entries.
    ExpressionList copy = list;
    copy.push_back(&a);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], &b);
    EXPECT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy.at(3), &a);
    // at checks bounds and throws on index 3 of a 3-entry list.
    EXPECT_THROW(list.at(3), std::out_of_range);
    list.truncate(1);
    EXPECT_EQ(list.size(), 1u);
    // Cutting the original leaves the copy's entries untouched.
    EXPECT_EQ(copy[1], nullptr);
}

TEST(ParserContextBuilders, SetDeclarationTypeCopesWithMissingNodes)
{
    ParserContext context;
    // After nextLine the current line is 2, and new nodes take it.
    context.nextLine();
    // A null variable yields a new node that carries the type and the current line.
    Expression* fresh = context.setDeclarationType(nullptr, context.makeVarType(VarType::eCVAR), false);
    EXPECT_EQ(fresh->varType, VarType::eCVAR);
    EXPECT_EQ(fresh->line, 2);

    Expression* variable = context.makeVariable("v");
    // A null type returns the variable unchanged and untyped.
    EXPECT_EQ(context.setDeclarationType(variable, nullptr, false), variable);
    EXPECT_EQ(variable->varType, VarType::eNOTYPE);
}

TEST(ParserContextBuilders, FunctionTakesOverTheDeclaratorsParameters)
{
    ParserContext context;
    Expression* declarator = context.makeFunctionCall(context.makeVariable("f"), context.makeVarType(VarType::eVAR));
    Expression* function = context.makeFunction(declarator, nullptr, context.makeVarType(VarType::eVOID));
    // The function node has four children: the name, the parameters, the null body and the return
    // type.
    ASSERT_EQ(function->children.size(), 4u);
    EXPECT_EQ(shape(function), "(function (call f) <var> null <void>)");
    // The declarator call keeps only f, because its parameter moved into the function node.
    EXPECT_EQ(function->children[0]->children.size(), 1u);
}

}  // namespace
}  // namespace velora::test

namespace velora::test {
namespace {

TEST(ParserContextBuilders, ADroppedTypeNodeMakesRoomForTheNextNode)
{
    ParserContext context;
    Expression* type = context.makeVarType(VarType::eCONST);
    Expression* variable = context.makeVariable("c");
    // Passing false drops the type node once its type is copied onto the variable.
    context.setDeclarationType(variable, type, false);
    EXPECT_EQ(variable->varType, VarType::eCONST);
    // The type node's place is taken by the next node, fresh in every field.
    Expression* next = context.makeNumber(2.0);
    // The next node reuses the dropped type node's storage, so every field must be reset.
    EXPECT_EQ(next, type);
    EXPECT_EQ(next->kind, ExpressionKind::eVALUE);
    EXPECT_EQ(next->varType, VarType::eNOTYPE);
    EXPECT_EQ(next->number(), 2.0);
    // A type node still in use stays.
    Expression* kept = context.makeVarType(VarType::eVAR);
    // With true the type node is kept, so the next node must get another address.
    context.setDeclarationType(context.makeVariable("v"), kept, true);
    EXPECT_NE(context.makeVariable("w"), kept);
    EXPECT_EQ(kept->varType, VarType::eVAR);
}

}  // namespace
}  // namespace velora::test
