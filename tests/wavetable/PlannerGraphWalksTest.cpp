#include "PlannerFixture.hpp"

#include "asm/GraphWalks.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

class PlannerGraphWalksTest : public PlannerFixture {
protected:
    std::vector<int> visitOrder(const NodePtr& start) const
    {
        std::vector<int> order;
        walkGraph(start, [&](const NodePtr& visited) { order.push_back(visited->asmId); });
        return order;
    }
};

}  // namespace

TEST_F(PlannerGraphWalksTest, BranchEntriesLastFirstThenTheNextChain)
{
    auto branch = node(eBRANCH, 1);
    auto a = chain({node(eSETVAR, 10), node(eSETVAR, 11)});
    auto b = node(eSETVAR, 20);
    auto c = node(eSETVAR, 30);
    branch->branches = {a, nullptr, b, c};
    chain({branch, node(eSETVAR, 2), node(eSETVAR, 3)});

    EXPECT_EQ(visitOrder(branch), (std::vector<int>{1, 30, 20, 10, 11, 2, 3}));
}

TEST_F(PlannerGraphWalksTest, LoopBodyBeforeNextAndOnlyRealLinksOfEachType)
{
    auto loop = node(eLOOP, 1);
    loop->loop = chain({node(eSETVAR, 5), node(eSETVAR, 6)});
    loop->next = node(eSETVAR, 2);
    EXPECT_EQ(visitOrder(loop), (std::vector<int>{1, 5, 6, 2}));

    // The type decides which links count: a loop's branch list and a
    // branch's loop link are not followed.
    auto oddLoop = node(eLOOP, 1);
    oddLoop->branches = {node(eSETVAR, 7)};
    auto oddBranch = node(eBRANCH, 3);
    oddBranch->loop = node(eSETVAR, 8);
    oddLoop->next = oddBranch;
    EXPECT_EQ(visitOrder(oddLoop), (std::vector<int>{1, 3}));

    EXPECT_TRUE(visitOrder(nullptr).empty());
}

TEST_F(PlannerGraphWalksTest, WalkSurvivesAVeryLongChain)
{
    auto first = node(eSETVAR);
    auto last = first;
    for (int i = 0; i < 200000; ++i) {
        auto next = node(eSETVAR);
        last->next = next;
        last = next;
    }
    EXPECT_EQ(visitOrder(first).size(), 200001u);
}

TEST_F(PlannerGraphWalksTest, NextFirstOrderAndLinksReadBeforeTheVisit)
{
    auto branch = node(eBRANCH, 1);
    branch->branches = {node(eSETVAR, 10), node(eSETVAR, 20)};
    auto loop = node(eLOOP, 3);
    loop->loop = node(eSETVAR, 30);
    chain({branch, node(eSETVAR, 2), loop, node(eSETVAR, 4)});
    std::vector<int> order;
    walkGraph(branch, [&](const NodePtr& visited) { order.push_back(visited->asmId); }, WalkOrder::NextFirst);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 30, 20, 10}));

    // A visitor that cuts the node it visits loose still sees what hung
    // below it when it was reached.
    auto head = chain({node(eSETVAR, 1), node(eSETVAR, 2), node(eSETVAR, 3)});
    order.clear();
    walkGraph(head, [&](const NodePtr& visited) {
        order.push_back(visited->asmId);
        visited->next.reset();
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(PlannerGraphWalksTest, FindNextPlayStopsAtTheUnlockOfItsWaveAndAtEmptyEntries)
{
    const std::string w = addWave(64);
    const std::string w2 = addWave(64);
    auto& plan = planner(node(eLOAD));
    const auto wave = planned(w);

    auto firstPlayOfW = waveNode(ePLAY, w, 2);
    auto start = chain({waveNode(ePLAY, w2, 1), firstPlayOfW, waveNode(eUNLOCK, w, 3), waveNode(ePLAY, w, 4)});
    EXPECT_EQ(findNextPlay(start, wave), firstPlayOfW);

    EXPECT_EQ(findNextPlay(chain({waveNode(eUNLOCK, w, 1), waveNode(ePLAY, w, 2)}), wave), nullptr);
    // Another wave's unlock does not stop the search.
    auto behindOtherUnlock = waveNode(ePLAY, w, 2);
    EXPECT_EQ(findNextPlay(chain({waveNode(eUNLOCK, w2, 1), behindOtherUnlock}), wave), behindOtherUnlock);

    // An empty branch entry popped before the play ends the search.
    auto branch = node(eBRANCH, 1);
    branch->branches = {waveNode(ePLAY, w, 5), nullptr};
    EXPECT_EQ(findNextPlay(branch, wave), nullptr);
    // Popped after it, it does not matter.
    auto found = waveNode(ePLAY, w, 5);
    branch->branches = {nullptr, found};
    EXPECT_EQ(findNextPlay(branch, wave), found);

    // A play node on a negative device index names no wave.
    auto noDevice = waveNode(ePLAY, w, 6);
    noDevice->deviceIndex = -1;
    EXPECT_EQ(findNextPlay(noDevice, wave), nullptr);

    EXPECT_EQ(findNextPlay(nullptr, wave), nullptr);
    EXPECT_EQ(findNextPlay(start, nullptr), nullptr);
    (void)plan;
}
