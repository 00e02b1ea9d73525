/*
 * Tests whole cache planning on small graphs and the walk planNode makes over them. plannedGraph
 * runs analyzeGraph, marks each wave device 0 uses for loading and then calls planCache. After
 * that, tests read where the loads sit, which plays point at them, and each load's cache region,
 * segments and play mode. The cases cover preloading everything behind the root, a warning when
 * the waves do not fit, explicit lengths, separate views for branch bodies, planNode errors,
 * merging reloads, findLoadOfWave, streaming and a ten-thousand-play graph.
 */
#include "PlannerFixture.hpp"

#include "asm/AsmOptimizer.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "wavetable/CacheException.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

// Cache planning as a whole, and its walk over the planned graph. MELKA
// (no preload flag): its cache holds 0x20000 bytes, 2 bytes per sample.
class PrefetchPlannerPlanNodeTest : public PlannerFixture {
protected:
    NodePtr play(const std::string& wave, int32_t length = 0, int asmId = 0)
    {
        auto made = waveNode(ePLAY, wave, asmId);
        // A nonzero length sizes the region instead of the whole wave.
        made->length = length;
        return made;
    }

    PrefetchPlanner& plannedGraph(const NodePtr& root)
    {
        auto& plan = planner(root);
        plan.analyzeGraph();
        for (const auto& wave : plan.getUsedWaveforms(0)) {
            // Every used wave is marked for loading after analysis and before cache planning.
            wave->load = true;
        }
        plan.planCache();
        return plan;
    }

    Cache::PointerPtr regionOf(PrefetchPlanner& plan, const NodePtr& play)
    {
        // A play without a load yields null. Otherwise existingInfo throws if the load has no info
        // entry.
        const auto load = play->loadNode.lock();
        return load ? plan.existingInfo(load).cacheRegion : nullptr;
    }
};

}  // namespace

TEST_F(PrefetchPlannerPlanNodeTest, WavesThatFitTogetherArePreloadedOnceBehindTheRoot)
{
    const std::string w = addWave(64);
    auto first = play(w, 0, 10);
    auto second = play(w, 0, 20);
    auto root = chain({node(eLOAD, 1), first, second});
    auto& plan = plannedGraph(root);

    // 128 bytes fit easily, so everything is preloaded without a warning.
    EXPECT_TRUE(probe(plan).preloadAll());
    EXPECT_TRUE(warnings.empty());
    // One load was placed right behind the root, and both plays point at it.
    const auto preload = root->next;
    ASSERT_EQ(preload->type, eLOAD);
    EXPECT_EQ(preload->next, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(first->loadNode.lock(), preload);
    EXPECT_EQ(second->loadNode.lock(), preload);
    const auto region = plan.existingInfo(preload).cacheRegion;
    ASSERT_TRUE(region);
    EXPECT_EQ(region->segments, 1);
    // The region holds the whole 64-sample wave in one 128-byte segment.
    EXPECT_EQ(region->size, 128u);
}

TEST_F(PrefetchPlannerPlanNodeTest, WavesThatDoNotFitAreLoadedInTheCacheWithAWarning)
{
    struct Case {
        AwgDeviceType kind;
        int32_t devices;
        int message;
    };
    // The two device kinds give different warning message numbers.
    for (const Case& c : {Case{AwgDeviceType::MELKA, 1, 50}, Case{AwgDeviceType::VESKA, 2, 49}}) {
        SCOPED_TRACE(c.message);
        useKind(c.kind, c.devices);
        config.devicePropsFlag = false;  // VESKA would preload by its properties
        warnings.clear();
        const uint32_t memory = constants.waveMemorySize;
        // Two waves of 60 percent of the memory each.
        const std::string a = addWave(memory * 3 / 10);
        const std::string b = addWave(memory * 3 / 10);
        auto pa = play(a);
        auto pb = play(b);
        auto& plan = plannedGraph(chain({node(eLOAD), pa, pb}));
        EXPECT_FALSE(probe(plan).preloadAll());
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], ErrorMessages::text(c.message));
        // a is placed first, at position 0, in a single segment.
        EXPECT_EQ(regionOf(plan, pa)->position, 0u);
        EXPECT_EQ(regionOf(plan, pa)->segments, 1);
        // Only 40 percent is left beside a: b is streamed.
        EXPECT_GT(regionOf(plan, pb)->segments, 1);
    }
}

TEST_F(PrefetchPlannerPlanNodeTest, AnExplicitLengthSizesTheRegionAndALoadWithoutPlaysGetsNone)
{
    const std::string big = addWave(40000, 2);  // 160000 bytes
    const std::string other = addWave(100);
    auto lengthPlay = play(big, 1000);
    auto lonely = waveNode(eLOAD, other);
    auto root = chain({node(eLOAD), lonely, lengthPlay});
    auto& plan = plannedGraph(root);
    // 160000 bytes exceed the 0x20000-byte (131072) cache, so nothing is preloaded.
    ASSERT_FALSE(probe(plan).preloadAll());
    // The region covers the 1000-sample length, not the wave's full 160000 bytes.
    EXPECT_EQ(regionOf(plan, lengthPlay)->size, 2u * 1000 * 2);
    // lonely loads a wave that no play uses, so it gets no region.
    EXPECT_FALSE(plan.existingInfo(lonely).cacheRegion);
}

TEST_F(PrefetchPlannerPlanNodeTest, BranchBodiesArePlannedOnTheirOwnViews)
{
    const std::string a = addWave(30000);  // 60000 bytes, below half the cache
    const std::string c = addWave(30000);
    // 60000 + 60000 + 40000 = 160000 bytes exceeds 131072, but d fits beside either a or c.
    const std::string d = addWave(20000);  // the three do not fit together
    auto pa = play(a);
    auto pc = play(c);
    auto pd = play(d);
    auto branch = node(eBRANCH);
    branch->branches = {pa, pc};
    auto& plan = plannedGraph(chain({node(eLOAD), branch, pd}));
    ASSERT_FALSE(probe(plan).preloadAll());
    // Two branch entries give a path count of 2.
    EXPECT_EQ(probe(plan).maxPathCount(), 2);
    // Neither body sees the other's region; after the branch the cache is as
    // before it.
    EXPECT_EQ(regionOf(plan, pa)->position, 0u);
    EXPECT_EQ(regionOf(plan, pc)->position, 0u);
    EXPECT_EQ(regionOf(plan, pd)->position, 0u);
    // d's region stays in the cache after planning, but a's region from inside the branch does
    // not.
    EXPECT_TRUE(probe(plan).cache()->contains(regionOf(plan, pd)));
    EXPECT_FALSE(probe(plan).cache()->contains(regionOf(plan, pa)));
}

TEST_F(PrefetchPlannerPlanNodeTest, APlayNeedsALoadUnlessItIsADummyPlay)
{
    const std::string w = addWave(64);
    auto dummy = play(w);
    dummy->config.dummy = true;
    auto& plan = planner(chain({node(eLOAD), dummy}));
    // A dummy play with no load passes the walk.
    EXPECT_NO_THROW(plan.planNode(probe(plan).root(), probe(plan).cache()));

    auto& plan2 = planner(chain({node(eLOAD), play(w)}));
    try {
        // An ordinary play without a load throws VLAWGCompilerException with the message checked
        // below.
        plan2.planNode(probe(plan2).root(), probe(plan2).cache());
        FAIL() << "no exception";
    } catch (const VLAWGCompilerException& e) {
        EXPECT_EQ(std::string(e.what()), ErrorMessages::format(162, "play without load"));
    }

    // A load that got no region cannot be played.
    auto load = waveNode(eLOAD, w);
    auto played = play(w);
    // The load exists but was never given a region, so planning the play raises CacheException.
    played->loadNode = load;
    auto& plan3 = planner(chain({node(eLOAD), load, played}));
    try {
        plan3.planNode(probe(plan3).root(), probe(plan3).cache());
        FAIL() << "no exception";
    } catch (const CacheException& e) {
        EXPECT_EQ(std::string(e.what()), ErrorMessages::text(22));
    }
}

TEST_F(PrefetchPlannerPlanNodeTest, AReloadOfAWaveStillInTheCacheMergesAndTheWalkGoesOn)
{
    const std::string w = addWave(64);
    auto first = play(w, 0, 10);
    auto load = waveNode(eLOAD, w, 10);
    load->play = {first};
    first->loadNode = load;
    // A copy that reloads the wave, as hoisting leaves it at a body's end.
    auto reload = waveNode(eLOAD, w, 11);
    reload->play = {first};
    reload->loadNode = load;
    auto lock = waveNode(eLOCK, "x", 12);
    // The chain is root, load, first, reload, lock; the reload names load as the load it repeats.
    auto root = chain({node(eLOAD), load, first, reload, lock});
    auto& plan = planner(root);
    plan.planNode(root, probe(plan).cache());

    // The reload merged away, so first now leads to lock and is its parent.
    EXPECT_EQ(first->next, lock);
    EXPECT_EQ(lock->parent.lock(), first);
    EXPECT_FALSE(plan.info(reload).cacheRegion);
    // The region is resident again, and the node after the reload was planned.
    EXPECT_EQ(plan.existingInfo(load).cacheRegion->state, Cache::Pointer::kResident);
    // The lock after the reload was planned too, which shows the walk went on past the merge.
    EXPECT_TRUE(probe(plan).lockedWaves().at("x"));
}

TEST_F(PrefetchPlannerPlanNodeTest, AReloadOfAStreamedWaveSharesItsRegion)
{
    const std::string w = addWave(64);
    auto load = waveNode(eLOAD, w);
    auto reload = waveNode(eLOAD, w);
    reload->loadNode = load;
    auto& plan = planner(chain({node(eLOAD), load, reload}));
    auto streamed = std::make_shared<Cache::Pointer>();
    streamed->segments = 3;
    // A three-segment region stands for a streamed wave of the original load.
    plan.info(load).cacheRegion = streamed;
    plan.planNode(reload, probe(plan).cache());
    // The reload gets the same region object as the load, not a copy or a new one.
    EXPECT_EQ(plan.info(reload).cacheRegion, streamed);
}

TEST_F(PrefetchPlannerPlanNodeTest, TheLoadOfAWaveIsFoundInTheGraphNextChainsFirst)
{
    const std::string w = addWave(64);
    auto inBranch = waveNode(eLOAD, w);
    auto branch = node(eBRANCH);
    branch->branches = {inBranch};
    auto inChain = waveNode(eLOAD, w);
    // The branch comes before inChain in the graph, yet inChain is found first.
    auto& plan = planner(chain({node(eLOAD), branch, node(eRATE), inChain}));
    auto region = std::make_shared<Cache::Pointer>();
    region->wave = planned(w);
    EXPECT_EQ(plan.findLoadOfWave(region), inChain);
    AsmOptimizer::removeNode(inChain);
    // Once inChain is removed, the search falls back to the load inside the branch.
    EXPECT_EQ(plan.findLoadOfWave(region), inBranch);
    region->wave = std::make_shared<WaveformIR>("elsewhere", Waveform::eGEN, constants);
    // An unknown wave finds nothing, and a null region finds nothing as well.
    EXPECT_FALSE(plan.findLoadOfWave(region));
    EXPECT_FALSE(plan.findLoadOfWave(nullptr));
}

TEST_F(PrefetchPlannerPlanNodeTest, ASecondPlayOfAStreamedWaveGetsItsOwnLoad)
{
    // wave a = ones(40000); wave b = sine(40000, 0, 1);
    // playWave(a); playWave(b); playWave(b);
    const std::string a = addWave(40000);
    const std::string b = addWave(40000);
    // 40000 samples each make 80000 bytes; together that is 160000, more than 131072.
    auto pa = play(a, 40000, 1);
    auto pb1 = play(b, 40000, 2);
    auto pb2 = play(b, 40000, 3);
    auto& plan = plannedGraph(chain({node(eLOAD), pa, pb1, pb2}));
    ASSERT_FALSE(probe(plan).preloadAll());

    const auto first = pb1->loadNode.lock();
    const auto second = pb2->loadNode.lock();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The second play got a new load placed between pb1 and pb2, and the first load serves only
    // pb1.
    EXPECT_EQ(second->next, pb2);
    EXPECT_EQ(pb1->next, second);
    ASSERT_EQ(first->play.size(), 1u);
    // b does not fit beside a: it streams, and its second play starts over.
    EXPECT_GT(plan.existingInfo(first).cacheRegion->segments, 1);
    EXPECT_EQ(plan.existingInfo(pb1).playMode, 3u);
    EXPECT_TRUE(plan.existingInfo(second).cacheRegion);
    EXPECT_TRUE(plan.existingInfo(second).cachePositionReg.isValid());
    // The new load has its own region and a valid position register that differs from the first
    // load's.
    EXPECT_FALSE(plan.existingInfo(second).cachePositionReg == plan.existingInfo(first).cachePositionReg);
}

TEST_F(PrefetchPlannerPlanNodeTest, RepeatedPlaysOfAWaveThatFitsShareOneLoad)
{
    const std::string a = addWave(30000);
    const std::string b = addWave(20000);
    // 60000 + 40000 + 40000 = 140000 bytes exceeds 131072, so there is no preload, but b fits
    // whole.
    const std::string c = addWave(20000);  // the three do not fit together
    auto pa = play(a, 0, 1);
    auto pb1 = play(b, 0, 2);
    auto pb2 = play(b, 0, 3);
    auto& plan = plannedGraph(chain({node(eLOAD), pa, pb1, pb2, play(c, 0, 4)}));
    ASSERT_FALSE(probe(plan).preloadAll());
    // Both plays of b share one load, with nothing left between them; pb1 gets playMode 0 and a
    // single segment.
    EXPECT_EQ(pb1->loadNode.lock(), pb2->loadNode.lock());
    EXPECT_EQ(pb1->next, pb2);
    EXPECT_EQ(plan.existingInfo(pb1).playMode, 0u);
    EXPECT_EQ(regionOf(plan, pb1)->segments, 1);
}

TEST_F(PrefetchPlannerPlanNodeTest, TenThousandPlaysInCacheModeArePlanned)
{
    std::vector<std::string> waveNames;
    for (int i = 0; i < 6; ++i) {
        // Six waves of 30000 bytes make 180000 bytes, more than the cache, so planning runs in
        // cache mode.
        waveNames.push_back(addWave(15000));  // 30000 bytes each
    }
    std::vector<NodePtr> top{node(eLOAD)};
    std::vector<NodePtr> plays;
    for (int i = 0; i < 10000; ++i) {
        // i / 3 gives each wave three plays in a row, cycling through the six waves.
        auto p = play(waveNames[static_cast<std::size_t>(i / 3) % waveNames.size()], 0, i + 1);
        plays.push_back(p);
        // Every tenth play becomes the sole body of a loop of its own.
        if (i % 10 == 9) {
            auto loop = node(eLOOP, i + 1);
            loop->loop = p;
            top.push_back(loop);
        } else {
            top.push_back(p);
        }
    }
    auto& plan = plannedGraph(chain(top));
    ASSERT_FALSE(probe(plan).preloadAll());
    for (const auto& p : plays) {
        // Every play ends with a load that has a region, and a failure names the play's asmId.
        ASSERT_TRUE(regionOf(plan, p)) << p->asmId;
    }
}
