/*
 * Tests the planner's load hoisting. Each test builds short node chains of loads and plays, runs
 * hoistLoads or hoistLoadsAboveSync, then checks the next and parent links, the loadNode and play
 * cross links, the asmIds and per-node info such as playMode and loopLevel. Other tests check that
 * swapNodes refuses unrelated nodes and what cloneLoadNode copies. A seeded random program is
 * built twice per seed, and the single-walk hoisting must leave the same description as
 * hoistLoadsRestarting.
 */
#include "PlannerFixture.hpp"
#include "RestartingLoadHoisting.hpp"

#include "asm/GraphWalks.hpp"
#include "asm/NodeArena.hpp"
#include "asm/NodeMoves.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

// Fixture helpers that pair a load with its play, splice node groups into one list and read back
// the node types along next links.
class PrefetchPlannerLoadHoistingTest : public PlannerFixture {
protected:
    // A play of the wave with its load in front of it, as the analysis
    // leaves them: {load, play}.
    std::vector<NodePtr> loadedPlay(const std::string& wave, int asmId)
    {
        auto play = waveNode(ePLAY, wave, asmId);
        auto load = waveNode(eLOAD, wave, asmId);
        // The two are linked both ways, and the tests read both sides back with lock(). Hoisting
        // relies on these links to find which plays a load serves.
        load->play = {play};
        play->loadNode = load;
        return {load, play};
    }

    static std::vector<NodePtr> concat(std::vector<std::vector<NodePtr>> parts)
    {
        // Groups are appended in argument order, and an empty group adds nothing, so tests can put
        // an optional node in front of pairs.
        std::vector<NodePtr> all;
        for (auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    static std::vector<int32_t> typesOf(NodePtr first)
    {
        std::vector<int32_t> out;
        // Only next links are followed, so loop bodies and branch entries are never listed. A null
        // start gives an empty vector.
        for (; first; first = first->next) {
            out.push_back(first->type);
        }
        return out;
    }
};

}  // namespace

TEST_F(PrefetchPlannerLoadHoistingTest, ALoadBehindAPlayOfItsWaveMergesIntoThePlaysLoad)
{
    const std::string w = addWave(64);
    auto first = loadedPlay(w, 10);
    auto second = loadedPlay(w, 20);
    // The chain is root, load1, play1, load2, play2, all for one 64-sample wave.
    auto root = chain(concat({{node(eLOAD)}, first, second}));
    auto& plan = planner(root);
    plan.hoistLoads(root);

    // Only the second load is gone. The first play now leads straight to the second and owns it as
    // parent, and its playMode drops from the fresh-info default of 3 to 0.
    EXPECT_EQ(typesOf(root), (std::vector<int32_t>{eLOAD, eLOAD, ePLAY, ePLAY}));
    EXPECT_EQ(first[1]->next, second[1]);
    EXPECT_EQ(second[1]->parent.lock(), first[1]);
    EXPECT_EQ(plan.existingInfo(first[1]).playMode, 0u);
    EXPECT_EQ(second[1]->loadNode.lock(), first[0]);
    // The surviving load takes over the second play: the play's loadNode points at it, and it is
    // appended as entry 1 of the load's play list.
    ASSERT_EQ(first[0]->play.size(), 2u);
    EXPECT_EQ(first[0]->play[1].lock(), second[1]);
}

TEST_F(PrefetchPlannerLoadHoistingTest, LoadsStayWhereTheyCannotMerge)
{
    struct Case {
        const char* what;
        int32_t segments;
        int secondRegister;
        bool dummyFirst;
    };
    // Each case blocks the merge a different way: three segments per node, a second load indexed
    // by register 4, or a first play with no load to absorb the second.
    const std::vector<Case> cases = {
        {"a streamed wave", 3, -1, false},
        {"another index register", 1, 4, false},
        {"a dummy play without load, which has nothing to merge into", 1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string w = addWave(64);
        auto first = loadedPlay(w, 10);
        auto second = loadedPlay(w, 20);
        // Only the register case passes a number other than -1 here.
        second[0]->indexOffsetReg = AsmRegister(c.secondRegister);
        if (c.dummyFirst) {
            first[1]->config.dummy = true;
            first[1]->loadNode.reset();
            // With the dummy case only the play remains in first, so first.back() is the play in
            // every case.
            first = {first[1]};
        }
        auto root = chain(concat({{node(eLOAD)}, first, second}));
        auto& plan = planner(root);
        // segmentCount goes on every load and play of both pairs. Only the streamed case changes
        // it from the default 1.
        for (const auto& n : concat({first, second})) {
            plan.info(n).segmentCount = c.segments;
        }
        plan.hoistLoads(root);
        // The second load still follows the first play, and that play keeps the default playMode
        // 3.
        EXPECT_EQ(first.back()->next, second[0]);
        EXPECT_EQ(plan.existingInfo(first.back()).playMode, 3u);
    }
}

TEST_F(PrefetchPlannerLoadHoistingTest, ALoadMergesIntoTheNearestSameLoadAboveItInARowOfLoads)
{
    const std::string w = addWave(64);
    const std::string x = addWave(64);
    auto upper = waveNode(eLOAD, w, 1);
    auto other = waveNode(eLOAD, x, 2);
    auto lower = waveNode(eLOAD, w, 3);
    auto play = waveNode(ePLAY, w, 4);
    lower->play = {play};
    play->loadNode = lower;
    // The row is root, upper (w), other (x), lower (w), play (w). The search for a load of w skips
    // other, whose wave differs.
    auto root = chain({node(eLOAD), upper, other, lower, play});
    auto& plan = planner(root);
    plan.hoistLoads(root);
    // lower merged into upper, which is two loads earlier, so other now leads directly to the
    // play, and the play's loadNode moves to upper.
    EXPECT_EQ(typesOf(root), (std::vector<int32_t>{eLOAD, eLOAD, eLOAD, ePLAY}));
    EXPECT_EQ(other->next, play);
    EXPECT_EQ(play->loadNode.lock(), upper);

    // A load without a wave in the row ends the search.
    auto upper2 = waveNode(eLOAD, w, 1);
    // This load carries no wave, so the search from lower2 cannot pass it to reach upper2.
    auto plain = node(eLOAD, 2);
    auto lower2 = waveNode(eLOAD, w, 3);
    auto root2 = chain({node(eLOAD, 5), upper2, plain, lower2});
    auto& plan2 = planner(root2);
    plan2.hoistLoads(root2);
    EXPECT_EQ(plain->next, lower2);
    // A load behind a load takes its place in the program, down the row.
    EXPECT_EQ(lower2->asmId, 5);
}

TEST_F(PrefetchPlannerLoadHoistingTest, ALoadAtTheHeadOfALoopBodyLeavesItWhenTheCacheAllows)
{
    // Two bytes per sample, so 64 samples make the 128 bytes named here.
    const std::string w = addWave(64);  // 128 bytes
    // With 128 free the load leaves the body, and with 127 it stays, so the loop must have the
    // wave's full 128 bytes free.
    for (uint32_t free : {128u, 127u}) {
        SCOPED_TRACE(free);
        auto pair = loadedPlay(w, 20);
        auto tail = node(eSETVAR, 21);
        auto loop = node(eLOOP, 15);
        loop->loop = chain({pair[0], pair[1], tail});
        auto before = node(eRATE, 12);
        auto root = chain({node(eLOAD), before, loop});
        auto& plan = planner(root);
        // The free cache is read from the loop node itself, not from the root.
        plan.info(loop).freeCache = free;
        plan.hoistLoads(root);
        // One byte short, nothing moves: the body still starts with the load and tail still ends
        // it.
        if (free < 128) {
            EXPECT_EQ(loop->loop, pair[0]);
            EXPECT_EQ(tail->next, nullptr);
            continue;
        }
        // The load now stands between before and the loop and has taken before's asmId 12, while
        // the body starts at the play.
        EXPECT_EQ(before->next, pair[0]);
        EXPECT_EQ(pair[0]->next, loop);
        EXPECT_EQ(pair[0]->asmId, 12);
        EXPECT_EQ(loop->loop, pair[1]);
        // The copy at the end of the body reloads the wave for the next round.
        const auto copy = tail->next;
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->type, eLOAD);
        EXPECT_EQ(copy->getWave(), w);
        EXPECT_EQ(copy->asmId, 21);
        EXPECT_EQ(copy->loadNode.lock(), pair[0]);
        ASSERT_EQ(copy->play.size(), 1u);
        EXPECT_EQ(copy->play[0].lock(), pair[1]);
        // The copy shares the cache position register of the hoisted load, so both load into the
        // same place.
        EXPECT_EQ(plan.existingInfo(copy).cachePositionReg, plan.existingInfo(pair[0]).cachePositionReg);
    }
}

TEST_F(PrefetchPlannerLoadHoistingTest, ALoadBehindALoopMovesIntoTheEndOfItsBody)
{
    const std::string w = addWave(64);
    auto last = node(eSETVAR, 31);
    auto loop = node(eLOOP, 30);
    // The body is a rate node followed by last, the setvar with asmId 31.
    loop->loop = chain({node(eRATE, 30), last});
    auto load = waveNode(eLOAD, w, 40);
    auto after = node(eRATE, 41);
    auto root = chain({node(eLOAD), loop, load, after});
    auto& plan = planner(root);
    // 1000 bytes at the loop leaves room for the 128-byte wave.
    plan.info(loop).freeCache = 1000;
    plan.hoistLoads(root);
    // The load left the outer chain: after now follows the loop directly and has the loop as
    // parent.
    EXPECT_EQ(loop->next, after);
    EXPECT_EQ(after->parent.lock(), loop);
    // The load is appended after last, ends the body, takes last's asmId 31 and is marked one loop
    // level deep.
    EXPECT_EQ(last->next, load);
    EXPECT_EQ(load->next, nullptr);
    EXPECT_EQ(load->asmId, 31);
    EXPECT_EQ(plan.existingInfo(load).loopLevel, 1);

    // Behind a loop without a body it stays.
    auto empty = node(eLOOP);
    auto load2 = waveNode(eLOAD, w);
    auto root2 = chain({node(eLOAD), empty, load2});
    auto& plan2 = planner(root2);
    plan2.info(empty).freeCache = 1000;
    plan2.hoistLoads(root2);
    EXPECT_EQ(empty->next, load2);
}

TEST_F(PrefetchPlannerLoadHoistingTest, ALoadOfAZeroLengthWaveGoesThroughALoopToTheTop)
{
    // Nothing to claim: the load climbs wherever it is. Out of a body with a
    // raised loop level, no copy is left.
    const std::string empty = addWave(0);
    auto loop = node(eLOOP, 30);
    auto bodyEnd = node(eRATE, 31);
    loop->loop = chain({node(eRATE, 30), bodyEnd});
    auto load = waveNode(eLOAD, empty, 40);
    auto top = node(eRATE, 5);
    // The chain is root (1), top (5), loop, load.
    auto root = chain({node(eLOAD, 1), top, loop, load});
    auto& plan = planner(root);
    plan.hoistLoads(root);
    // The load passed the loop and then top, and ended right behind the root.
    EXPECT_EQ(typesOf(root), (std::vector<int32_t>{eLOAD, eLOAD, eRATE, eLOOP}));
    EXPECT_EQ(root->next, load);
    EXPECT_EQ(plan.existingInfo(load).loopLevel, 0);
    // No copy was appended to the body, unlike the 128-byte case at a loop head.
    EXPECT_EQ(bodyEnd->next, nullptr);
}

TEST_F(PrefetchPlannerLoadHoistingTest, ALoadStaysBehindTheSetvarOfItsIndexRegister)
{
    const std::string w = addWave(64);
    struct Case {
        const char* what;
        bool inLoopBody;
        int32_t asmId;
    };
    // In both cases the setvar and the load share index register 3.
    for (const Case& c : {Case{"in a chain", false, 50}, Case{"heading a loop body", true, 60}}) {
        SCOPED_TRACE(c.what);
        auto setVar = node(eSETVAR, 50);
        setVar->indexOffsetReg = AsmRegister(3);
        auto load = waveNode(eLOAD, w, 60);
        load->indexOffsetReg = AsmRegister(3);
        NodePtr root;
        if (c.inLoopBody) {
            auto loop = node(eLOOP);
            loop->loop = chain({setVar, load});
            root = chain({node(eLOAD), loop});
        } else {
            root = chain({node(eLOAD), setVar, load});
        }
        auto& plan = planner(root);
        // setVar's parent is the root in the chain case and the loop in the body case, so this
        // relies on chain() having set parent links.
        plan.info(setVar->parent.lock()).freeCache = 1000;
        plan.hoistLoads(root);
        // The load keeps its place behind the setvar in both cases. Its asmId reads 50 (the
        // setvar's) in the chain and stays 60 at the body head.
        EXPECT_EQ(setVar->next, load);
        EXPECT_EQ(load->asmId, c.asmId);
    }
}

TEST_F(PrefetchPlannerLoadHoistingTest, ALoadBehindAPlayRightBelowTheRootMovesAboveThePlay)
{
    // Only the root knows its free cache, so only there a load moves up.
    const std::string w = addWave(64);
    const std::string x = addWave(64);
    // A dummy play of w with no load of its own stands between the root and the load of x.
    auto play = waveNode(ePLAY, w, 10);
    play->config.dummy = true;
    auto second = loadedPlay(x, 20);
    auto root = chain(concat({{node(eLOAD, 1)}, {play}, second}));
    auto& plan = planner(root);
    plan.hoistLoads(root);
    // The load of x moved above the dummy play, so it is directly behind the root.
    EXPECT_EQ(typesOf(root), (std::vector<int32_t>{eLOAD, eLOAD, ePLAY, ePLAY}));
    EXPECT_EQ(root->next, second[0]);
    // Above the play it took the play's place, then the root's behind it.
    EXPECT_EQ(second[0]->asmId, 1);
}

TEST_F(PrefetchPlannerLoadHoistingTest, LoadsInARowBehindASyncMoveAboveIt)
{
    const std::string w = addWave(64);
    auto sync = node(eSYNC_BRENLO, 7);
    auto a = waveNode(eLOAD, w, 8);
    auto b = waveNode(eLOAD, w, 9);
    auto c = waveNode(eLOAD, w, 10);
    auto after = node(eRATE, 11);
    // Three loads of w follow the sync in a row, and a rate node ends the run.
    auto root = chain({node(eLOAD, 1), node(eRATE, 2), sync, a, b, c, after});
    auto& plan = planner(root);
    plan.hoistLoadsAboveSync(root);
    // The whole row moved above the sync, in order, and the sync now leads to the rate node.
    EXPECT_EQ(root->next->next, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, sync);
    EXPECT_EQ(sync->next, after);
    // The first load took the sync's asmId 7.
    EXPECT_EQ(a->asmId, 7);

    // A sync at the end of one branch body does not pull the load that
    // starts the code after the branch.
    auto bodySync = node(eSYNC_BRENLO);
    auto branch = node(eBRANCH);
    // The sync ends the body of the first branch entry; the second entry is a single rate node.
    branch->branches = {chain({node(eRATE), bodySync}), node(eRATE)};
    auto load = waveNode(eLOAD, w);
    auto root2 = chain({node(eLOAD), branch, load});
    auto& plan2 = planner(root2);
    EXPECT_NO_THROW(plan2.hoistLoadsAboveSync(root2));
    // The load stays right after the branch, and no exception was thrown while looking for a sync
    // before it.
    EXPECT_EQ(branch->next, load);
}

TEST_F(PrefetchPlannerLoadHoistingTest, SwappingNodesThatAreNotParentAndChildIsRefused)
{
    auto a = node(eRATE);
    auto b = node(eLOAD);
    try {
        // a and b are neither parent nor child of each other, so the call must throw before any
        // link changes.
        swapNodes(a, b);
        FAIL() << "no exception";
    } catch (const VLAWGCompilerException& e) {
        EXPECT_EQ(std::string(e.what()), ErrorMessages::format(162, ErrorMessages::text(164)));
    }
    // A branch entry moves above its branch node, which keeps the rest.
    auto rest = node(eRATE);
    auto entry = node(eLOAD);
    auto branch = node(eBRANCH, 3);
    branch->branches = {chain({entry, rest})};
    auto top = node(eRATE, 2);
    // The chain is root, top, branch; the branch's single entry is entry followed by rest.
    auto root = chain({node(eLOAD), top, branch});
    linkParents(root);
    // branch and entry are parent and child here, so the swap is accepted.
    swapNodes(branch, entry);
    // entry now sits between top and branch, and the branch's entry slot holds rest with branch as
    // its parent.
    EXPECT_EQ(top->next, entry);
    EXPECT_EQ(entry->next, branch);
    EXPECT_EQ(branch->branches[0], rest);
    EXPECT_EQ(rest->parent.lock(), branch);
    EXPECT_EQ(entry->asmId, 2);  // the branch stands for no entry of its own
}

TEST_F(PrefetchPlannerLoadHoistingTest, ACloneLoadsTheSameWaveForTheSamePlays)
{
    // Every field checked below is set to a value that differs from a fresh node.
    auto load = waveNode(eLOAD, "w", 9);
    load->indexOffsetReg = AsmRegister(2);
    load->lengthReg = AsmRegister(3);
    load->trig = 4;
    load->length = 100;
    auto play = node(ePLAY);
    load->play = {play};
    load->next = node(eRATE);
    NodeArena arena;
    // The clone is made through the arena and gets a new nodeId.
    const auto clone = cloneLoadNode(*load, arena);
    EXPECT_NE(clone->nodeId, load->nodeId);
    EXPECT_EQ(clone->asmId, 9);
    EXPECT_EQ(clone->getWave(), "w");
    EXPECT_EQ(clone->indexOffsetReg, AsmRegister(2));
    EXPECT_EQ(clone->lengthReg, AsmRegister(3));
    EXPECT_EQ(clone->trig, 4);
    // The length is not carried over and reads 0.
    EXPECT_EQ(clone->length, 0);
    ASSERT_EQ(clone->play.size(), 1u);
    EXPECT_EQ(clone->play[0].lock(), play);
    // The next link is not copied, so the clone starts detached, while the play list points at the
    // same play.
    EXPECT_EQ(clone->next, nullptr);
}

TEST_F(PrefetchPlannerLoadHoistingTest, ManyPlaysOfOneWaveEndWithOneLoad)
{
    const std::string w = addWave(64);
    std::vector<NodePtr> nodes{node(eLOAD)};
    std::vector<NodePtr> plays;
    // Ten thousand load and play pairs of one wave, with asmIds 1 to 10000.
    for (int i = 0; i < 10000; ++i) {
        auto pair = loadedPlay(w, i + 1);
        nodes.insert(nodes.end(), pair.begin(), pair.end());
        plays.push_back(pair[1]);
    }
    auto root = chain(nodes);
    auto& plan = planner(root);
    plan.hoistLoads(root);
    // nodes[0] is the root, so nodes[1] is the first load, the one all others merge into.
    const auto load = nodes[1];
    EXPECT_EQ(load->play.size(), plays.size());
    for (std::size_t i = 0; i + 1 < plays.size(); ++i) {
        // After hoisting every play leads directly to the next one and points at that single load.
        ASSERT_EQ(plays[i]->next, plays[i + 1]);
        ASSERT_EQ(plays[i]->loadNode.lock(), load);
    }
}

// ---------------------------------------------------------------- oracle

namespace {

// Small random programs of plays of three waves (one of them empty, so that
// its loads move anywhere), setvars, loops and branches, with free cache
// here and there; two calls with one seed build equal programs.
class RandomProgram {
public:
    // std::mt19937 gives the same sequence for the same seed, which is why two builds from one
    // seed are equal.
    RandomProgram(const std::vector<std::string>& waves, unsigned seed) : waves(waves), random(seed) {}

    std::shared_ptr<Node> make() { return chainOf(0); }

private:
    std::shared_ptr<Node> chainOf(int depth)
    {
        // The top chain has 1 to 16 nodes behind its root load; nested chains have 1 to 5.
        const int length = pick(1, depth == 0 ? 16 : 5);
        std::vector<std::shared_ptr<Node>> nodes;
        if (depth == 0) {
            nodes.push_back(make(eLOAD));
        }
        for (int i = 0; i < length; ++i) {
            nodes.push_back(one(depth));
        }
        // Only next links are set here, and parent links are left unset.
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            nodes[i]->next = nodes[i + 1];
        }
        return nodes.front();
    }

    std::shared_ptr<Node> one(int depth)
    {
        // Kinds 0–3 make plays, 4 a setvar, 5 a rate, 6 a load, 7–8 a loop and 9 a branch. Past
        // depth 2 only kinds 0–6 are drawn, so nesting stops at three levels.
        const int kind = pick(0, depth < 3 ? 9 : 6);
        if (kind <= 3) {
            auto play = make(ePLAY, waves[static_cast<std::size_t>(pick(0, 2))]);
            // One play in four is indexed by register 1; the rest get -1.
            play->indexOffsetReg = AsmRegister(pick(0, 3) == 0 ? 1 : -1);
            return play;
        }
        if (kind == 4) {
            auto setVar = make(eSETVAR);
            // Setvars write register 1 or 2, so some of them share register 1 with indexed plays.
            setVar->indexOffsetReg = AsmRegister(pick(1, 2));
            return setVar;
        }
        if (kind == 5) {
            return make(eRATE);
        }
        if (kind == 6) {
            return make(eLOAD, waves[static_cast<std::size_t>(pick(0, 2))]);
        }
        if (kind <= 8) {
            auto loop = make(eLOOP);
            loop->loop = chainOf(depth + 1);
            return loop;
        }
        auto branch = make(eBRANCH);
        // A branch has one to three entries, each a random chain one level deeper.
        const int entries = pick(1, 3);
        for (int i = 0; i < entries; ++i) {
            branch->branches.push_back(chainOf(depth + 1));
        }
        return branch;
    }

    std::shared_ptr<Node> make(int type, const std::string& wave = "")
    {
        // asmIds count up from 1 in the order nodes are made, so they match between two builds
        // from one seed.
        auto made = std::make_shared<Node>(type, ++asmId, 1);
        // An empty name makes a node with no wave, as for setvars, rates, loops and branches.
        if (!wave.empty()) {
            made->setWave(wave, 0);
            made->deviceIndex = 0;
        }
        return made;
    }

    // Both ends are included, since std::uniform_int_distribution draws from the closed range.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::vector<std::string> waves;
    std::mt19937 random;
    int asmId = 0;
};

// Everything hoisting may change, in walk order; registers and node ids
// differ between two builds and are left out.
std::string describe(PrefetchPlanner& plan, const std::shared_ptr<Node>& root)
{
    std::ostringstream out;
    walkGraph(root, [&](const std::shared_ptr<Node>& n) {
        // Each line holds the node type, its wave name or "-", and its asmId.
        out << n->type << ":" << n->getWave().value_or("-") << "@" << n->asmId;
        // info rather than existingInfo, because nodes the planner never touched have no entry.
        // The entries this adds are the same in both builds.
        const NodeInfo& i = plan.info(n);
        out << " pm" << i.playMode << " ll" << i.loopLevel << " sc" << i.segmentCount;
        if (auto parent = n->parent.lock()) {
            out << " p" << parent->type << "@" << parent->asmId;
        }
        if (auto linked = n->loadNode.lock()) {
            out << " ->" << linked->type << "@" << linked->asmId;
        }
        out << " [";
        // The play list is printed by asmId. Links whose play is gone are skipped.
        for (const auto& play : n->play) {
            if (auto p = play.lock()) {
                out << p->asmId << ",";
            }
        }
        // The line ends with the next node's asmId (-1 at a chain end) and the number of branch
        // entries.
        out << "] n" << (n->next ? n->next->asmId : -1) << " b" << n->branches.size() << "\n";
    });
    return out.str();
}

}  // namespace

TEST_F(PrefetchPlannerLoadHoistingTest, TheSingleWalkAgreesWithTheRestartingWalk)
{
    // Three waves of 128, 64 and 0 bytes; loads of the empty one may move anywhere.
    const std::vector<std::string> waveNames = {addWave(64), addWave(32), addWave(0)};
    int moved = 0;
    for (unsigned seed = 1; seed <= 600; ++seed) {
        SCOPED_TRACE(seed);
        std::string results[2];
        for (int version = 0; version < 2; ++version) {
            // Each version rebuilds the program from the same seed, so both start from equal
            // graphs.
            auto root = RandomProgram(waveNames, seed).make();
            auto& plan = planner(root);
            plan.analyzeGraph();
            // Free cache at some nodes, the same in both builds.
            std::mt19937 random(seed);
            walkGraph(root, [&](const std::shared_ptr<Node>& n) {
                if (random() % 4 == 0) {
                    plan.info(n).freeCache = random() % 3 == 0 ? 1000 : 64;
                }
            });
            const std::string before = describe(plan, root);
            if (version == 0) {
                plan.hoistLoads(root);
            } else {
                velora::testing::hoistLoadsRestarting(plan, root);
            }
            results[version] = describe(plan, root);
            // Only the first version counts seeds where hoisting changed the description.
            moved += version == 0 && results[0] != before ? 1 : 0;
        }
        // ASSERT stops at the first differing seed, and SCOPED_TRACE names that seed.
        ASSERT_EQ(results[0], results[1]);
    }
    // The programs exercise the moves at all.
    EXPECT_GT(moved, 100);
}
