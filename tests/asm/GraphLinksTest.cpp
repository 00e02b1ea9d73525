/*
 * Tests the helpers that build and walk the Node graph, and how the graph is released. linkParents
 * sets each node's weak parent from the next, branch and loop links. appendLoopBody and
 * appendLoopBodyKeepAsmId grow a loop's body chain, and lastNextNode follows next links to the end
 * of a chain. Release tests build chains and graphs big enough that a release recursing per node
 * would overflow a small stack, or would need memory.
 */
#include "asm/GraphLinks.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"

#include "../alloc_failure/AllocationProbe.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

using namespace velora;

namespace {
std::shared_ptr<Node> node(int type = ePLAY, int asmId = 0)
{
    // Nodes default to ePLAY with asmId 0.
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

    // Each node's parent is the node that links to it: afterBranch gets branch, whose next it is,
    // body1 gets loop, and the null branch entry is skipped. The root's own parent is left
    // unchanged.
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
    // A null root does nothing.
    linkParents(nullptr);

    // Deeper than any recursion would survive.
    auto root = node(eLOAD);
    auto tail = root;
    for (int i = 0; i < 200000; ++i) {
        tail->next = node();
        tail = tail->next;
    }
    linkParents(root);
    // The last node of the 200000-node chain has a parent, so the walk reached the end.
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
    // A null loop or a null body is ignored and changes nothing.
    EXPECT_FALSE(loop->loop);

    appendLoopBody(loop, first);
    appendLoopBody(loop, second);
    // The first append starts the body at loop->loop and later ones go at the end of its next
    // chain; plain appends keep each node's asmId.
    EXPECT_EQ(loop->loop, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(first->asmId, 20);
    EXPECT_EQ(second->asmId, 21);
    EXPECT_EQ(lastNextNode(loop->loop), second);
    EXPECT_EQ(lastNextNode(second), second);

    appendLoopBodyKeepAsmId(loop, third);
    EXPECT_EQ(second->next, third);
    // The keep-asm-id variant gives the new node the asmId of the node it follows, here second's
    // 21.
    EXPECT_EQ(third->asmId, 21);
}

TEST(LoopBody, KeepAsmIdTakesTheLoopNodesIdForTheFirstBodyNode)
{
    auto loop = node(eLOOP, 7);
    auto first = node(ePLAY, 30);
    appendLoopBodyKeepAsmId(loop, first);
    EXPECT_EQ(loop->loop, first);
    // For the first body node the node it follows is the loop itself, so it takes the loop's 7.
    EXPECT_EQ(first->asmId, 7);
}

TEST(NodeRelease, ChainsAsLongAsAProgramFreeWithoutRecursingAndSharedNodesKeepTheirLinks)
{
    // Long next chains below a loop body, branch entries and a next link,
    // released on a thread with a small stack: a release that recursed per
    // node would overflow it many times over.
    constexpr int kLength = 100000;
    auto root = node(eLOAD);
    auto loop = node(eLOOP);
    auto branch = node(eBRANCH);
    root->next = loop;
    loop->next = branch;
    auto kept = node(ePLAY, 7);
    auto keptFollower = node(ePLAY, 8);
    kept->next = keptFollower;
    // Four chains grow together: the loop body, two branch entries, and the next chain that starts
    // after branch.
    std::shared_ptr<Node> tails[] = {loop, branch, branch, root};
    for (int i = 0; i < kLength; ++i) {
        for (std::size_t t = 0; t < std::size(tails); ++t) {
            auto added = node();
            if (i == 0 && t == 0) {
                loop->loop = added;
            } else if (i == 0 && t < 3) {
                branch->branches.push_back(added);
            } else if (i == 0) {
                // branch has no next yet, so lastNextNode(branch) is branch itself, and the fourth
                // chain starts at branch->next.
                lastNextNode(branch)->next = added;
            } else {
                tails[t]->next = added;
            }
            tails[t] = added;
        }
    }
    // Held elsewhere, a node in the middle of a chain outlives the release
    // with its own links.
    tails[1]->next = kept;
    std::weak_ptr<Node> watched = tails[0];
    // After the test's handles are dropped, root is the only owner of the graph apart from kept.
    for (auto& tail : tails) {
        tail.reset();
    }
    loop.reset();
    branch.reset();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A 256 KiB stack, far too small for a release that recursed once per node in chains of
    // 100000.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t releaser;
    ASSERT_EQ(pthread_create(
                  &releaser, &attributes,
                  [](void* held) -> void* {
                      static_cast<std::shared_ptr<Node>*>(held)->reset();
                      return nullptr;
                  },
                  &root),
              0);
    pthread_join(releaser, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(kept->next, keptFollower);
    // kept keeps its own next link, and only the test still holds it.
    EXPECT_EQ(kept.use_count(), 1);
}

TEST(NodeRelease, AGraphOfBranchesAndLoopsFreesWithoutMemory)
{
    // A node with several links is the case that had to keep the others
    // somewhere: branches of branches, loops in branches, empty branch
    // entries, each body a short chain, and nodes someone else holds. Freed
    // while every allocation fails, it must ask for none.
    std::vector<std::weak_ptr<Node>> owned;
    // A weak pointer to every built node lets the test confirm that each one was freed.
    auto tracked = [&owned](int type) {
        auto made = node(type);
        owned.push_back(made);
        return made;
    };
    auto chain = [&tracked](int length) {
        auto first = tracked(ePLAY);
        auto last = first;
        for (int i = 1; i < length; ++i) {
            last->next = tracked(ePLAY);
            last = last->next;
        }
        return first;
    };
    auto kept = node(ePLAY, 7);
    kept->branches = {node(), node()};
    auto keptChild = kept->branches[0];
    std::function<std::shared_ptr<Node>(int)> build = [&](int depth) {
        auto branch = tracked(eBRANCH);
        if (depth == 0) {
            branch->branches = {chain(3), nullptr, chain(2)};
            branch->next = chain(2);
            return branch;
        }
        auto loop = tracked(eLOOP);
        loop->loop = build(depth - 1);
        loop->next = chain(1);
        // Each branch mixes nested branches, a loop, empty entries and kept, which is shared by
        // every branch with depth above zero.
        branch->branches = {build(depth - 1), loop, nullptr, kept, build(depth - 1)};
        branch->loop = chain(2);
        branch->next = build(depth - 1);
        return branch;
    };
    auto root = tracked(eLOAD);
    root->next = build(4);
    root->loop = chain(3);
    // Depth 4 gives more than 1000 tracked nodes, so a release that needed memory per node would
    // show up.
    ASSERT_GT(owned.size(), 1000u);

    // Returns how many allocations were tried while every allocation fails, or nothing when that
    // cannot be measured.
    const auto tried = velora::testing_support::allocationsTriedWithoutMemory([&root] { root.reset(); });
    if (!tried) {
        GTEST_SKIP() << "the address sanitizer brings its own allocator";
    }
    EXPECT_EQ(*tried, 0);
    for (const auto& gone : owned) {
        EXPECT_TRUE(gone.expired());
    }
    EXPECT_EQ(kept.use_count(), 1);
    ASSERT_EQ(kept->branches.size(), 2u);
    // kept's own branches are untouched when the graph that shared kept is released.
    EXPECT_EQ(kept->branches[0], keptChild);
}
