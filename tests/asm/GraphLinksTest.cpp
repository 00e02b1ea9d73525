#include "asm/GraphLinks.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"

#include <gtest/gtest.h>

#include <utility>

using namespace velora;

namespace {
std::shared_ptr<Node> node(int type = ePLAY, int asmId = 0)
{
    return std::make_shared<Node>(type, asmId, 1);
}
}  // namespace

TEST(LinkParents, FollowsNextBranchesAndLoopAndLeavesTheRootAlone)
{
    auto outer = node(eLOAD);
    auto root = node(eLOAD);
    root->parent = outer;
    auto a = node();
    auto branch = node(eBRANCH);
    auto thenBody = node();
    auto elseBody = node();
    auto afterBranch = node();
    auto loop = node(eLOOP);
    auto body1 = node();
    auto body2 = node();

    root->next = a;
    a->next = branch;
    branch->branches = {thenBody, nullptr, elseBody};
    branch->next = afterBranch;
    afterBranch->next = loop;
    loop->loop = body1;
    body1->next = body2;

    linkParents(root);

    EXPECT_EQ(root->parent.lock(), outer);
    EXPECT_EQ(a->parent.lock(), root);
    EXPECT_EQ(branch->parent.lock(), a);
    EXPECT_EQ(thenBody->parent.lock(), branch);
    EXPECT_EQ(elseBody->parent.lock(), branch);
    EXPECT_EQ(afterBranch->parent.lock(), branch);
    EXPECT_EQ(loop->parent.lock(), afterBranch);
    EXPECT_EQ(body1->parent.lock(), loop);
    EXPECT_EQ(body2->parent.lock(), body1);
}

TEST(LinkParents, ANullRootAndALongChainAreFine)
{
    linkParents(nullptr);

    // Deeper than any recursion would survive.
    auto root = node(eLOAD);
    auto tail = root;
    for (int i = 0; i < 200000; ++i) {
        tail->next = node();
        tail = tail->next;
    }
    linkParents(root);
    EXPECT_TRUE(tail->parent.lock());
    // Unlink iteratively so that destruction does not recurse 200000 deep.
    while (root) {
        root = std::exchange(root->next, nullptr);
    }
}

TEST(LoopBody, AppendStartsTheBodyThenExtendsItsChain)
{
    auto loop = node(eLOOP, 7);
    auto first = node(ePLAY, 20);
    auto second = node(ePLAY, 21);
    auto third = node(ePLAY, 22);

    appendLoopBody(loop, nullptr);
    appendLoopBody(nullptr, first);
    EXPECT_FALSE(loop->loop);

    appendLoopBody(loop, first);
    appendLoopBody(loop, second);
    EXPECT_EQ(loop->loop, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(first->asmId, 20);
    EXPECT_EQ(second->asmId, 21);
    EXPECT_EQ(lastNextNode(loop->loop), second);
    EXPECT_EQ(lastNextNode(second), second);

    appendLoopBodyKeepAsmId(loop, third);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(third->asmId, 21);
}

TEST(LoopBody, KeepAsmIdTakesTheLoopNodesIdForTheFirstBodyNode)
{
    auto loop = node(eLOOP, 7);
    auto first = node(ePLAY, 30);
    appendLoopBodyKeepAsmId(loop, first);
    EXPECT_EQ(loop->loop, first);
    EXPECT_EQ(first->asmId, 7);
}
