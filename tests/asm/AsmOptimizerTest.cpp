#include "AsmListFixture.hpp"

#include "asm/AsmOptimizer.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"

#include <gtest/gtest.h>

#include <utility>

using namespace velora;
using fixture::listing;
using fixture::program;

namespace {

struct Reported {
    std::string kind;
    std::string text;
    int line;
    bool operator==(const Reported&) const = default;
};

class OptimizerFixture : public ::testing::Test {
protected:
    AsmOptimizer optimizer(uint64_t passes)
    {
        return AsmOptimizer(
            16, passes, [this](const std::string& t, int l) { reported.push_back({"error", t, l}); },
            [this](const std::string& t, int l) { reported.push_back({"info", t, l}); });
    }

    std::vector<Reported> reported;
};

}  // namespace

TEST_F(OptimizerFixture, UnreachableCodeEndsAtALabelThatAnEarlierBranchNames)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"jmp L1\naddi R1, R0, 1\nL1:\nst R1, 3", "jmp L1\nL1:\nst R1, 3\n"},
        {"brz R0, L1\naddi R1, R0, 1\nL1:", "brz R0, L1\nL1:\n"},
        // A conditional branch does not end the reachable code.
        {"brz R2, L1\naddi R1, R0, 1\nL1:", "brz R2, L1\naddi R1, R0, 1\nL1:\n"},
        // L is named only by a later branch: the stretch goes on to A.
        {"jmp A\nL:\naddi R1, R0, 1\nbrnz R1, L\nA:\nend", "jmp A\nL:\nA:\nend\n"},
        // A branch deleted in the dead stretch no longer names its label.
        {"jmp A\nbrz R1, B\nB:\nnop\nA:", "jmp A\nB:\nA:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(listing(optimizer(AsmOptimizer::eUNREACHABLE_CODE).removeUnreachableCode(program(c.in))),
                  c.out);
    }
    // Without its bit the pass does nothing.
    EXPECT_EQ(listing(optimizer(0).removeUnreachableCode(program("jmp L\nnop\nL:"))), "jmp L\nnop\nL:\n");
}

TEST_F(OptimizerFixture, BranchesToTheNextLabelGo)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"jmp L1\nL1:", "L1:\n"},
        {"brnz R2, L\n// note\nL:", "// note\nL:\n"},
        {"brz R2, L\nM:\nL:", "M:\nL:\n"},
        {"brz R2, L\nnop\nL:", "brz R2, L\nnop\nL:\n"},
        {"brz R2, L #disableOpt\nL:", "brz R2, L\nL:\n"},
        {"brz R2, L", "brz R2, L\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(listing(optimizer(AsmOptimizer::eBRANCH_TO_NEXT_LABEL).optimize(program(c.in))), c.out);
    }
}

TEST_F(OptimizerFixture, UnreachableCodeThenBranchToNextLabel)
{
    const std::vector<Asm> cleaned =
        optimizer(AsmOptimizer::eUNREACHABLE_CODE).removeUnreachableCode(program("jmp L1\naddi R1, R0, 1\nL1:"));
    EXPECT_EQ(listing(optimizer(AsmOptimizer::eBRANCH_TO_NEXT_LABEL).optimize(cleaned)), "L1:\n");
}

TEST_F(OptimizerFixture, LabelsUnreferencedOrAdjacentAreMerged)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // Even the start label goes when nothing branches to it.
        {"start0:\nnop", "nop\n"},
        {"L1:\nL2:\nnop\nbrz R1, L2\njmp L1", "L1:\nnop\nbrz R1, L1\njmp L1\n"},
        {"L1:\nL2:\nL3:\nbrz R1, L3\nbrz R1, L2\njmp L1", "L1:\nbrz R1, L1\nbrz R1, L1\njmp L1\n"},
        // A label deleted as unreferenced keeps the two around it apart.
        {"L1:\nX:\nL2:\nbrz R1, L1\nbrz R1, L2", "L1:\nL2:\nbrz R1, L1\nbrz R1, L2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(listing(optimizer(AsmOptimizer::eLABELS).optimize(program(c.in))), c.out);
    }
}

TEST_F(OptimizerFixture, ALabelNameDefinedTwiceHandsOnWhatItGathered)
{
    // The assembler refuses a name defined twice, so the second definition
    // is written as D and renamed after parsing.
    struct Case {
        const char* in;
        const char* secondName;
        const char* out;
    };
    const Case cases[] = {
        // B's branches went to A with the first run, so the second A hands
        // them on to C together with A's own.
        {"A:\nB:\nnop\nC:\nD:\njmp B\njmp C\njmp A", "A", "A:\nnop\nC:\njmp C\njmp C\njmp C\n"},
        // B's branches went to A; Z's go to the second B, whose name now has
        // no branches of its own.
        {"A:\nB:\nnop\nD:\nZ:\njmp Z\njmp B\njmp A", "B", "A:\nnop\nB:\njmp B\njmp A\njmp A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::vector<Asm> code = program(c.in);
        for (Asm& entry : code) {
            if (entry.command.label == "D") {
                entry.command.label = c.secondName;
            }
        }
        EXPECT_EQ(listing(optimizer(AsmOptimizer::eLABELS).optimize(code)), c.out);
    }
}

TEST_F(OptimizerFixture, PeepholeJoinsAZeroLowHalfIntoTheUpperHalf)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"addi R3, R0, 0\naddiu R3, R3, 5", "addiu R3, R0, 5\n"},
        {"addi R3, R0, 0 #disableOpt\naddiu R3, R3, 5", "addi R3, R0, 0\naddiu R3, R3, 5\n"},
        {"addi R3, R0, 1\naddiu R3, R3, 5", "addi R3, R0, 1\naddiu R3, R3, 5\n"},
        {"addi R3, R0, 0\naddiu R4, R4, 5", "addi R3, R0, 0\naddiu R4, R4, 5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(listing(optimizer(AsmOptimizer::ePEEPHOLE).optimize(program(c.in))), c.out);
    }

    // Only a signed zero matches: the builders store a split constant's low
    // half unsigned on purpose.
    std::vector<Asm> unsignedZero = program("addi R3, R0, 0\naddiu R3, R3, 5");
    unsignedZero[0].command.values[0] = AsmValue(uint32_t{0});
    EXPECT_EQ(listing(optimizer(AsmOptimizer::ePEEPHOLE).optimize(unsignedZero)),
              "addi R3, R0, 0\naddiu R3, R3, 5\n");
}

TEST_F(OptimizerFixture, PrintEntriesAreReportedAndDroppedUnlessNoPassRuns)
{
    std::vector<Asm> printing = program("nop\nmsg hello\nerr broken");
    printing[1].line = 7;
    printing[2].line = 9;
    EXPECT_EQ(listing(optimizer(AsmOptimizer::eLABELS).optimize(printing)), "nop\n");
    EXPECT_EQ(reported, (std::vector<Reported>{{"info", "hello", 7}, {"error", "broken", 9}}));

    reported.clear();
    EXPECT_EQ(listing(optimizer(0).optimize(printing)), "nop\nmsg hello\nerr broken\n");
    EXPECT_EQ(reported.size(), 2u);
}

namespace {

std::shared_ptr<Node> makeNode(int type)
{
    return std::make_shared<Node>(type, 0, 1);
}

void link(const std::shared_ptr<Node>& parent, const std::shared_ptr<Node>& child)
{
    parent->next = child;
    child->parent = parent;
}

}  // namespace

TEST(GraphEdits, RemovingABranchBodyNodeLetsItsFollowerTakeItsPlace)
{
    auto branch = makeNode(eBRANCH);
    auto first = makeNode(ePLAY);
    auto second = makeNode(ePLAY);
    auto after = makeNode(ePLAY);
    auto continuation = makeNode(eLOAD);
    branch->branches = {first, second};
    first->parent = branch;
    second->parent = branch;
    link(second, after);
    link(branch, continuation);

    AsmOptimizer::removeNode(second);

    EXPECT_EQ(branch->branches, (std::vector<std::shared_ptr<Node>>{first, after}));
    EXPECT_EQ(after->parent.lock(), branch);
    EXPECT_FALSE(second->next);
    // The branch's own continuation stays reachable.
    EXPECT_EQ(branch->next, continuation);
}

TEST(GraphEdits, RemovingANodeInAChainSplicesItOut)
{
    auto a = makeNode(ePLAY);
    auto b = makeNode(ePLAY);
    auto c = makeNode(ePLAY);
    link(a, b);
    link(b, c);
    AsmOptimizer::removeNode(b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->parent.lock(), a);

    AsmOptimizer::removeNode(c);  // the last one: the parent simply loses it
    EXPECT_FALSE(a->next);
}

TEST(GraphEdits, RemovingANodeDetachesItsBodies)
{
    auto root = makeNode(eLOAD);
    auto loop = makeNode(eLOOP);
    auto body = makeNode(ePLAY);
    link(root, loop);
    loop->loop = body;
    body->parent = loop;
    AsmOptimizer::removeNode(loop);
    EXPECT_FALSE(root->next);
    EXPECT_FALSE(loop->loop);

    auto branch = makeNode(eBRANCH);
    auto a = makeNode(ePLAY);
    auto b = makeNode(ePLAY);
    link(root, branch);
    branch->branches = {a, b};
    a->parent = branch;
    b->parent = branch;
    AsmOptimizer::removeNode(branch);
    EXPECT_FALSE(root->next);
    // The bodies' slots are emptied, not erased.
    EXPECT_EQ(branch->branches, (std::vector<std::shared_ptr<Node>>{nullptr, nullptr}));
}

TEST(GraphEdits, ReplaceChildByNothing)
{
    auto branch = makeNode(eBRANCH);
    auto a = makeNode(ePLAY);
    auto b = makeNode(ePLAY);
    branch->branches = {a, b};
    AsmOptimizer::replaceChild(branch, a, nullptr);
    EXPECT_EQ(branch->branches, (std::vector<std::shared_ptr<Node>>{b}));

    auto loop = makeNode(eLOOP);
    loop->loop = a;
    AsmOptimizer::replaceChild(loop, a, nullptr);
    EXPECT_FALSE(loop->loop);

    // A new child is adopted even when nothing matched.
    AsmOptimizer::replaceChild(loop, b, a);
    EXPECT_EQ(a->parent.lock(), loop);
    EXPECT_FALSE(loop->loop);
    AsmOptimizer::replaceChild(nullptr, a, b);  // no parent: nothing happens
}

TEST_F(OptimizerFixture, UnreachablePlaceholdersLeaveTheGraph)
{
    std::vector<Asm> code = program("jmp L\nL:");
    auto root = makeNode(eLOAD);
    auto dead = makeNode(ePLAY);
    auto live = makeNode(ePLAY);
    link(root, dead);
    link(dead, live);
    Asm placeholder(0);
    placeholder.node = dead;
    code.insert(code.begin() + 1, placeholder);

    const std::vector<Asm> cleaned =
        optimizer(AsmOptimizer::eUNREACHABLE_CODE).removeUnreachableCode(code);

    EXPECT_EQ(cleaned[1].node, dead);  // the entry keeps its node pointer
    EXPECT_EQ(root->next, live);
}
