/*
 * Tests the prefetch planner's analysis steps on graphs built by hand. planLoads puts a load node
 * in front of each play that needs one, drops empty branch bodies, copies setvars to the head of
 * loop bodies and moves a locked wave's first load in front of the lock. mergeLoads, countPaths
 * and planSegments are also checked on their own, and analyzeGraph checks the steps together. Each
 * test chains nodes behind a leading eLOAD root and builds the planner with planner(root). It then
 * runs one step and reads the changed links and NodeInfo records through existingInfo, info and
 * the probe.
 */
#include "PlannerFixture.hpp"

#include "wavetable/LoadPlanningWalk.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

// Adds helpers that read a chain and check a load against its play.
class PrefetchPlannerAnalysisTest : public PlannerFixture {
protected:
    // The nodes of the next chain that starts at first.
    static std::vector<NodePtr> chainOf(NodePtr first)
    {
        std::vector<NodePtr> out;
        // Follows next links only; branch and loop bodies are not listed.
        for (; first; first = first->next) {
            out.push_back(first);
        }
        return out;
    }

    static std::vector<int32_t> typesOf(const NodePtr& first)
    {
        std::vector<int32_t> out;
        for (const auto& n : chainOf(first)) {
            out.push_back(n->type);
        }
        return out;
    }

    // Checks that the load in front of the play serves it alone.
    void expectOwnLoad(const NodePtr& load, const NodePtr& play)
    {
        // ASSERT here so the checks below never read through a node that is not a load.
        ASSERT_EQ(load->type, eLOAD);
        // A load sits straight in front of its play and is linked both ways through parent and
        // loadNode. It lists only that play and copies the play's asmId and wave.
        EXPECT_EQ(load->next, play);
        EXPECT_EQ(play->parent.lock(), load);
        EXPECT_EQ(play->loadNode.lock(), load);
        ASSERT_EQ(load->play.size(), 1u);
        EXPECT_EQ(load->play[0].lock(), play);
        EXPECT_EQ(load->asmId, play->asmId);
        EXPECT_EQ(load->getWave(), play->getWave());
    }
};

}  // namespace

TEST_F(PrefetchPlannerAnalysisTest, EachPlayGetsItsOwnLoadWithAFreshRegister)
{
    // useKind resets constants, config and front, so each kind gets a fresh wave table and w is
    // added to it.
    for (AwgDeviceType kind : {AwgDeviceType::MELKA, AwgDeviceType::VESKA}) {
        SCOPED_TRACE(static_cast<int>(kind));
        useKind(kind);
        const std::string w = addWave(64);
        auto first = waveNode(ePLAY, w, 11);
        auto second = waveNode(ePLAY, w, 12);
        second->indexOffsetReg = AsmRegister(7);
        auto root = chain({node(eLOAD), first, second});
        auto& plan = planner(root);
        plan.planLoads(root);

        const auto nodes = chainOf(root);
        // Five nodes: root, load, first, load, second.
        ASSERT_EQ(nodes.size(), 5u);
        expectOwnLoad(nodes[1], first);
        expectOwnLoad(nodes[3], second);
        EXPECT_EQ(nodes[3]->indexOffsetReg, AsmRegister(7));
        EXPECT_EQ(nodes[1]->deviceIndex, config.deviceIndex);

        // The preload flag decides which register the load and its play share.
        const bool preload = kind == AwgDeviceType::VESKA;
        // reg reads the register the load and its play share: waveAddressReg with the preload flag
        // (VESKA), cachePositionReg otherwise. other reads the one left unset.
        auto reg = [&](const NodePtr& n) {
            const NodeInfo& i = plan.existingInfo(n);
            return preload ? i.waveAddressReg : i.cachePositionReg;
        };
        auto other = [&](const NodePtr& n) {
            const NodeInfo& i = plan.existingInfo(n);
            return preload ? i.cachePositionReg : i.waveAddressReg;
        };
        EXPECT_TRUE(reg(nodes[1]).isValid());
        EXPECT_FALSE(other(nodes[1]).isValid());
        EXPECT_EQ(reg(first), reg(nodes[1]));
        EXPECT_EQ(reg(second), reg(nodes[3]));
        // Two loads of the same wave still get different registers.
        EXPECT_FALSE(reg(nodes[1]) == reg(nodes[3]));

        EXPECT_TRUE(planned(w)->needsLoad);
        // The wave is listed once although it is played twice.
        ASSERT_EQ(plan.getUsedWaveforms(0).size(), 1u);
    }
}

TEST_F(PrefetchPlannerAnalysisTest, DummyPlaysGetNoLoadButDummyPlayNodesMarkTheirWaves)
{
    const std::string quiet = addWave(64);
    const std::string marked = addWave(64);
    const std::string loadedAlone = addWave(64);
    auto dummy = waveNode(ePLAY, quiet);
    dummy->config.dummy = true;
    auto table = waveNode(eTABLE, loadedAlone);
    auto root = chain({node(eLOAD), dummy, waveNode(eDUMMYPLAY, marked), waveNode(eLOAD, loadedAlone),
                       waveNode(ePLAINLOAD, quiet), table});
    auto& plan = planner(root);
    plan.planLoads(root);

    // A table node is loaded like a play.
    EXPECT_EQ(typesOf(root), (std::vector<int32_t>{eLOAD, ePLAY, eDUMMYPLAY, eLOAD, ePLAINLOAD, eLOAD, eTABLE}));
    expectOwnLoad(table->parent.lock(), table);
    EXPECT_TRUE(dummy->loadNode.expired());
    // quiet is only played as a dummy and plain-loaded, so it is never marked as needing a load.
    EXPECT_FALSE(planned(quiet)->needsLoad);
    EXPECT_TRUE(planned(marked)->needsLoad);
    EXPECT_TRUE(planned(loadedAlone)->needsLoad);
    // The plain load records its wave without marking it.
    const auto used = plan.getUsedWaveforms(0);
    // The order follows where each wave is first recorded along the chain; the dummy play of quiet
    // records nothing, so quiet comes last, from the plain load.
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0]->name, marked);
    EXPECT_EQ(used[1]->name, loadedAlone);
    EXPECT_EQ(used[2]->name, quiet);
}

TEST_F(PrefetchPlannerAnalysisTest, EmptyBranchBodiesAreDroppedAndAnEmptyBranchLeaves)
{
    auto empty = node(eBRANCH);
    empty->branches = {nullptr, nullptr};
    auto after = node(eSETVAR);
    auto kept = node(eRATE);
    auto partly = node(eBRANCH);
    // The empty body is dropped and the one left is kept; the branch is flagged because one of its
    // paths runs through no body.
    partly->branches = {kept, nullptr};
    auto full = node(eBRANCH);
    full->branches = {node(eRATE), node(eRATE)};
    auto root = chain({node(eLOAD), empty, after, partly, full});
    auto& plan = planner(root);
    plan.planLoads(root);

    EXPECT_EQ(root->next, after);
    EXPECT_EQ(after->parent.lock(), root);
    EXPECT_TRUE(empty->branchMaySkipAllBodies);
    EXPECT_EQ(partly->branches, std::vector<NodePtr>{kept});
    EXPECT_TRUE(partly->branchMaySkipAllBodies);
    // No empty body, so there is no flag and both bodies stay.
    EXPECT_FALSE(full->branchMaySkipAllBodies);
    EXPECT_EQ(full->branches.size(), 2u);
}

TEST_F(PrefetchPlannerAnalysisTest, PlaysInsideEmptiedAndKeptBodiesAreStillWalked)
{
    const std::string w = addWave(64);
    auto inBody = waveNode(ePLAY, w);
    auto behind = waveNode(ePLAY, w);
    auto vanishing = node(eBRANCH);
    // A branch whose only body is empty vanishes; the other branch keeps only inBody after its
    // empty first entry is dropped.
    vanishing->branches = {nullptr};
    auto branch = node(eBRANCH);
    branch->branches = {nullptr, inBody};
    auto root = chain({node(eLOAD), branch, vanishing, behind});
    auto& plan = planner(root);
    plan.planLoads(root);
    EXPECT_FALSE(inBody->loadNode.expired());
    EXPECT_FALSE(behind->loadNode.expired());
    // The body list has shrunk to inBody, and a load now stands at its head.
    EXPECT_EQ(branch->branches[0]->type, eLOAD);
    EXPECT_EQ(branch->next->type, eLOAD);  // the vanished branch's place
}

TEST_F(PrefetchPlannerAnalysisTest, SetvarsAreCopiedToTheHeadOfEveryLoopBodyAroundThem)
{
    auto setVar = node(eSETVAR, 30);
    setVar->indexOffsetReg = AsmRegister(9);
    auto bodyStart = node(eRATE);
    auto inner = node(eLOOP);
    auto branch = node(eBRANCH);
    // The setvar sits inside a branch body, inside the inner loop, inside the outer loop.
    branch->branches = {chain({bodyStart, setVar})};
    inner->loop = branch;
    auto outer = node(eLOOP);
    outer->loop = inner;
    auto afterLoop = node(eSETVAR, 31);
    auto root = chain({node(eLOAD), outer, afterLoop});
    auto& plan = planner(root);
    plan.planLoads(root);

    // Each loop's body now starts with a copy of the setvar: same asmId and offset register,
    // parented to that loop, in front of the old body head.
    for (const auto& loop : {inner, outer}) {
        const auto copy = loop->loop;
        ASSERT_EQ(copy->type, eSETVAR);
        EXPECT_EQ(copy->asmId, 30);
        EXPECT_EQ(copy->indexOffsetReg, AsmRegister(9));
        EXPECT_EQ(copy->parent.lock(), loop);
    }
    // Inner copy before the branch, outer copy before the inner loop.
    EXPECT_EQ(inner->loop->next, branch);
    EXPECT_EQ(outer->loop->next, inner);
    // The setvar behind the loop is not copied anywhere, nor is the first
    // copied again.
    EXPECT_EQ(outer->next, afterLoop);
    EXPECT_EQ(inner->loop->next, branch);
    EXPECT_EQ(outer->loop->next, inner);
}

TEST_F(PrefetchPlannerAnalysisTest, TheLoadOfALockedWavesFirstPlayMovesToTheLock)
{
    for (AwgDeviceType kind : {AwgDeviceType::MELKA, AwgDeviceType::VESKA}) {
        SCOPED_TRACE(static_cast<int>(kind));
        useKind(kind);
        const std::string w = addWave(64);
        // Lock, two plays, unlock, then a play after the unlock.
        auto lock = waveNode(eLOCK, w, 40);
        auto first = waveNode(ePLAY, w, 41);
        auto second = waveNode(ePLAY, w, 42);
        auto root = chain({node(eLOAD), lock, first, second, waveNode(eUNLOCK, w, 43), waveNode(ePLAY, w, 44)});
        auto& plan = planner(root);
        plan.planLoads(root);

        const auto nodes = chainOf(root);
        if (kind == AwgDeviceType::VESKA) {
            // With the preload flag, locks change nothing here.
            EXPECT_EQ(typesOf(root),
                      (std::vector<int32_t>{eLOAD, eLOCK, eLOAD, ePLAY, eLOAD, ePLAY, eUNLOCK, eLOAD, ePLAY}));
            continue;
        }
        // Without the preload flag, the first play's load moves in front of the lock and takes the
        // lock's asmId 40. The second play keeps its own load, and the play after the unlock gets
        // a new one.
        EXPECT_EQ(typesOf(root), (std::vector<int32_t>{eLOAD, eLOAD, eLOCK, ePLAY, eLOAD, ePLAY, eUNLOCK, eLOAD, ePLAY}));
        EXPECT_EQ(nodes[1]->asmId, 40);
        EXPECT_EQ(first->loadNode.lock(), nodes[1]);
        EXPECT_EQ(nodes[1]->next, lock);
        EXPECT_EQ(lock->parent.lock(), nodes[1]);
        expectOwnLoad(nodes[4], second);
    }
}

TEST_F(PrefetchPlannerAnalysisTest, ALockOfAnUnknownWaveChangesNothing)
{
    // "nowhere" is not a wave of the front table, so no load is placed for this lock.
    auto root = chain({node(eLOAD), waveNode(eLOCK, "nowhere"), node(eSETVAR)});
    auto& plan = planner(root);
    plan.planLoads(root);
    EXPECT_EQ(typesOf(root), (std::vector<int32_t>{eLOAD, eLOCK, eSETVAR}));
}

TEST_F(PrefetchPlannerAnalysisTest, MergingMovesThePlaysOnceAndRemovesTheOldLoad)
{
    const std::string w = addWave(64);
    auto p1 = waveNode(ePLAY, w);
    auto p2 = waveNode(ePLAY, w);
    auto root = chain({node(eLOAD), p1, p2});
    auto& plan = planner(root);
    plan.planLoads(root);
    // After planLoads, load1 stands before p1 and load2 before p2.
    const auto load1 = p1->loadNode.lock();
    const auto load2 = p2->loadNode.lock();

    // load1 lists p1 already: it is not listed twice.
    load2->play.push_back(p1);
    // mergeLoads(old, into): p2 moves to load1 and takes its register, and load2 is unlinked, so
    // p1 now links straight to p2.
    EXPECT_TRUE(plan.mergeLoads(load2, load1));
    ASSERT_EQ(load1->play.size(), 2u);
    EXPECT_EQ(load1->play[1].lock(), p2);
    EXPECT_EQ(p2->loadNode.lock(), load1);
    EXPECT_EQ(plan.existingInfo(p2).cachePositionReg, plan.existingInfo(load1).cachePositionReg);
    EXPECT_EQ(p1->next, p2);
    EXPECT_EQ(p2->parent.lock(), p1);

    // A load that is itself linked to another load takes no plays, but the
    // old load still leaves. A removed node leaves only once; non-loads are
    // never merged.
    auto linked = waveNode(eLOAD, w);
    // linked belongs to load1 through loadNode, so it may not take plays.
    linked->loadNode = load1;
    auto another = waveNode(eLOAD, w);
    another->play.push_back(p2);
    // another stands between p1 and p2 until the merge unlinks it again.
    PrefetchPlanner::insertBefore(p2, another);
    EXPECT_TRUE(plan.mergeLoads(another, linked));
    EXPECT_TRUE(linked->play.empty());
    EXPECT_EQ(p1->next, p2);
    // Merging the same old load a second time returns false, because it has already left the
    // chain.
    EXPECT_FALSE(plan.mergeLoads(another, linked));
    EXPECT_FALSE(plan.mergeLoads(p1, load1));
    EXPECT_FALSE(plan.mergeLoads(nullptr, load1));
}

TEST_F(PrefetchPlannerAnalysisTest, PathsMultiplyAtBranchesWithMoreThanOneBody)
{
    // three has three bodies and one has a single body; after comes behind both.
    auto a = node(eRATE);
    auto b = node(eRATE);
    auto cTail = node(eRATE);
    auto c = chain({node(eRATE), cTail});
    auto three = node(eBRANCH);
    three->branches = {a, b, c};
    auto single = node(eSETVAR);
    auto singleTail = node(eSETVAR);
    auto one = node(eBRANCH);
    one->branches = {chain({single, singleTail})};
    auto after = node(eSETVAR);
    auto root = chain({node(eLOAD), three, one, after});
    auto& plan = planner(root);
    plan.countPaths(root);

    // The three-body branch triples the count; the single-body branch does not raise it.
    EXPECT_EQ(probe(plan).maxPathCount(), 3);
    // Every node in the three bodies is counted, including the tail of c.
    for (const auto& entry : {a, b, c, cTail}) {
        EXPECT_EQ(plan.existingInfo(entry).pathCount, 3);
    }
    // Behind the branches the count is back to 1.
    EXPECT_EQ(plan.existingInfo(after).pathCount, 1);
    // The single body's count does not rise, so it is not walked.
    EXPECT_EQ(probe(plan).nodeInfo().count(singleTail), 0u);
}

TEST_F(PrefetchPlannerAnalysisTest, PlayedWavesArePaddedToTheirAlignedLength)
{
    useKind(AwgDeviceType::VESKA);  // length granularity 16, minimum 32
    // 100 two-channel samples round up to 112 (7 × 16), which holds 224 values. The 200 original
    // values end at index 199, and the padding zeros start at 200.
    const std::string odd = addWave(100, 2);
    const std::string empty = addWave(0);
    const std::string shortOne = addWave(5);
    auto root = chain({node(eLOAD), waveNode(ePLAY, odd), waveNode(ePLAY, empty), waveNode(ePLAY, shortOne)});
    auto& plan = planner(root);
    plan.planSegments(root);

    const Signal& padded = planned(odd)->signal;
    EXPECT_EQ(padded.length, 112u);
    ASSERT_EQ(padded.data.size(), 224u);
    EXPECT_FALSE(padded.hasMarkers());
    EXPECT_EQ(padded.data[199], 0.25);
    EXPECT_EQ(padded.data[200], 0.0);
    // An empty wave stays at 0, while a five-sample wave is raised to the 32 minimum.
    EXPECT_EQ(planned(empty)->signal.length, 0u);
    EXPECT_EQ(planned(shortOne)->signal.length, 32u);
}

TEST_F(PrefetchPlannerAnalysisTest, AReserveOnlyWaveGetsItsLengthWithoutSamples)
{
    useKind(AwgDeviceType::VESKA);
    // Length 40 with no samples is padded to 48 (3 × 16), and the data stays empty.
    auto reserved = front->addGeneratedWaveform(Signal(40, {0}, ReserveOnly{}), "placeholder", {Value(1)});
    auto root = chain({node(eLOAD), waveNode(ePLAY, reserved->name)});
    auto& plan = planner(root);
    plan.planSegments(root);
    EXPECT_EQ(planned(reserved->name)->signal.length, 48u);
    EXPECT_TRUE(planned(reserved->name)->signal.data.empty());
}

TEST_F(PrefetchPlannerAnalysisTest, SegmentsCountTheBytesThatTheCacheHolds)
{
    // length is put on the play (0 plays the whole wave); paths is written into maxPathCount
    // before segmenting.
    struct Case {
        const char* what;
        std::size_t samples;
        unsigned channels;
        int32_t length;
        int32_t paths;
        int32_t segments;
    };
    // MELKA: 0x20000 bytes of cache, 2 bytes per sample.
    const std::vector<Case> cases = {
        {"160000 bytes played whole", 40000, 2, 0, 1, 160000 / 65536 + 1},
        {"fits whole", 40000, 1, 0, 1, 1},
        {"an explicit length counts bytes too", 80000, 1, 80000, 1, 160000 / 65536 + 1},
        {"an explicit length that fits", 80000, 1, 60000, 1, 1},
        {"shared between three paths", 40000, 1, 0, 3, 80000 * 3 / 65536 + 1},
        {"bytes times paths beyond 32 bits", 64, 1, 0x40000000, 3, static_cast<int32_t>(0x80000000ull * 3 / 65536 + 1)},
    };
    // Expected counts: one segment when bytes × paths fit in 0x20000, otherwise bytes × paths /
    // 65536 + 1. Example: 40000 two-channel samples make 160000 bytes, giving 2 + 1 = 3, while
    // 80000 bytes fit, giving 1. The last case needs 64-bit arithmetic.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string w = addWave(c.samples, c.channels);
        auto play = waveNode(ePLAY, w);
        play->length = c.length;
        auto load = waveNode(eLOAD, w);
        auto root = chain({node(eLOAD), load, play});
        play->loadNode = load;
        auto& plan = planner(root);
        // probe hands back a reference, so this overwrites the planner's path count.
        probe(plan).maxPathCount() = c.paths;
        plan.planSegments(root);
        const NodeInfo& playInfo = plan.info(play);
        EXPECT_EQ(playInfo.segmentCount, c.segments);
        EXPECT_EQ(plan.info(load).segmentCount, c.segments);
        // A wave address register is set only when the wave is split.
        EXPECT_EQ(playInfo.waveAddressReg.isValid(), c.segments > 1);
    }
}

TEST_F(PrefetchPlannerAnalysisTest, TheStreamedTwicePlayedWaveKeepsThreeSegmentsOnBothLoads)
{
    // wave w = ones(80000); playWave(w); playWave(w); on MELKA.
    const std::string w = addWave(80000);
    auto first = waveNode(ePLAY, w, 1);
    auto second = waveNode(ePLAY, w, 2);
    first->length = second->length = 80000;
    auto root = chain({node(eLOAD), first, second});
    auto& plan = planner(root);
    // analyzeGraph gives the plays loads and segment counts in one call.
    plan.analyzeGraph();
    for (const auto& play : {first, second}) {
        const auto load = play->loadNode.lock();
        ASSERT_TRUE(load);
        EXPECT_EQ(plan.existingInfo(play).segmentCount, 3);
        EXPECT_EQ(plan.existingInfo(load).segmentCount, 3);
    }
    // Each play keeps a load of its own.
    EXPECT_NE(first->loadNode.lock(), second->loadNode.lock());
}

TEST_F(PrefetchPlannerAnalysisTest, DummyPlaysAndUnknownWavesAreNotSegmented)
{
    // 160000 bytes would be split on MELKA if a real play asked for it.
    const std::string w = addWave(80000, 2);
    auto dummy = waveNode(ePLAY, w);
    dummy->config.dummy = true;
    auto unknown = waveNode(ePLAY, "nowhere");
    auto table = waveNode(eTABLE, w);
    auto root = chain({node(eLOAD), dummy, unknown, table});
    auto& plan = planner(root);
    plan.planSegments(root);
    for (const auto& n : {dummy, unknown, table}) {
        EXPECT_EQ(plan.info(n).segmentCount, 1);
    }
    // The wave keeps its length; none of these nodes pads it.
    EXPECT_EQ(planned(w)->signal.length, 80000u);
}

TEST_F(PrefetchPlannerAnalysisTest, TenThousandPlaysInLoopsAndBranchesAreAnalysed)
{
    const std::string a = addWave(64);
    const std::string b = addWave(64);
    std::vector<NodePtr> top{node(eLOAD)};
    std::vector<NodePtr> plays;
    // Each round adds a loop whose body is a setvar and two plays, plus a branch with an empty
    // middle entry: 10000 plays in all.
    for (int i = 0; i < 2500; ++i) {
        auto setVar = node(eSETVAR, 4 * i);
        setVar->indexOffsetReg = AsmRegister(1);
        auto p1 = waveNode(ePLAY, a, 4 * i + 1);
        auto p2 = waveNode(ePLAY, b, 4 * i + 2);
        auto loop = node(eLOOP, 4 * i);
        loop->loop = chain({setVar, p1, p2});
        auto p3 = waveNode(ePLAY, a, 4 * i + 3);
        auto p4 = waveNode(ePLAY, b, 4 * i + 3);
        auto branch = node(eBRANCH, 4 * i + 3);
        branch->branches = {p3, nullptr, p4};
        top.push_back(loop);
        top.push_back(branch);
        plays.insert(plays.end(), {p1, p2, p3, p4});
    }
    auto root = chain(top);
    auto& plan = planner(root);
    plan.analyzeGraph();

    // Every play, in loops and branch bodies alike, is directly behind its own load.
    for (const auto& play : plays) {
        const auto load = play->loadNode.lock();
        ASSERT_TRUE(load);
        ASSERT_EQ(load->next, play);
    }
    // Once the empty entry is dropped, each branch has two bodies; sibling branches do not
    // multiply each other.
    EXPECT_EQ(probe(plan).maxPathCount(), 2);
    // Each loop body starts with the copy of its setvar.
    for (std::size_t i = 1; i < top.size(); i += 2) {
        ASSERT_EQ(top[i]->loop->type, eSETVAR);
        ASSERT_EQ(top[i]->loop->next->type, eSETVAR);
    }
}
