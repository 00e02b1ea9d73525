/*
 * Tests the planner's cache planning. planCache places a start sync node after the root, depending
 * on device kind and device count, and on some kinds it refuses used waves that reach beyond wave
 * memory. insertPreloads turns the recorded used waves that need loading into preload nodes after
 * the root, and these take over the per-play loads. planNode records which waves end up locked.
 * Each test builds a chain with the fixture, records used waves, and then checks tree links,
 * per-node info and probe state.
 */
#include "PlannerFixture.hpp"

#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"

#include <gtest/gtest.h>

#include <optional>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

class PrefetchPlannerCachePlanningTest : public PlannerFixture {};

// Copies what() into a std::string so that EXPECT_EQ compares text rather than pointers.
std::string textOf(const std::exception& e)
{
    return e.what();
}

}  // namespace

TEST_F(PrefetchPlannerCachePlanningTest, StartSyncNodeByKindAndDeviceCount)
{
    struct Case {
        AwgDeviceType kind;
        int32_t devices;
        // nullopt means no sync node is inserted and the root keeps the body as next.
        std::optional<int32_t> sync;
    };
    const std::vector<Case> cases = {
        {AwgDeviceType::MELKA, 1, std::nullopt},     {AwgDeviceType::MELKD, 2, std::nullopt},
        {AwgDeviceType::VESKA, 1, eAWG_READY},       {AwgDeviceType::VESKA, 2, eSYNC_DASTRO},
        {AwgDeviceType::LUNDEA, 2, eAWG_READY},      {AwgDeviceType::LUNDEB, 1, eAWG_READY},
        {AwgDeviceType::LUNDEC_SG, 1, eAWG_READY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.devices);
        useKind(c.kind, c.devices);
        auto body = node(eSETVAR, 8);
        auto root = chain({node(eLOAD, 7), body});
        auto& plan = planner(root);
        plan.planCache();

        // Every case here preloads everything.
        EXPECT_TRUE(probe(plan).preloadAll());
        if (!c.sync) {
            EXPECT_EQ(root->next, body);
            continue;
        }
        const auto sync = root->next;
        ASSERT_NE(sync, body);
        EXPECT_EQ(sync->type, *c.sync);
        // The inserted sync node takes the root's asmId, 7, rather than the body's, 8.
        EXPECT_EQ(sync->asmId, 7);
        // The sync node holds one wavesPerDev slot per device.
        EXPECT_EQ(sync->wavesPerDev.size(), static_cast<std::size_t>(c.devices));
        // The sync node is spliced between root and body, with the parent links updated on both
        // sides.
        EXPECT_EQ(sync->parent.lock(), root);
        EXPECT_EQ(sync->next, body);
        EXPECT_EQ(body->parent.lock(), sync);
    }
}

TEST_F(PrefetchPlannerCachePlanningTest, AnEmptyProgramGetsItsSyncNodeAsTheRootsNext)
{
    useKind(AwgDeviceType::LUNDEA);
    auto root = node(eLOAD, 3);
    auto& plan = planner(root);
    plan.planCache();
    // Even a lone root gets a sync node, linked back to the root as its parent.
    ASSERT_NE(root->next, nullptr);
    EXPECT_EQ(root->next->type, eAWG_READY);
    EXPECT_EQ(root->next->parent.lock(), root);
}

TEST_F(PrefetchPlannerCachePlanningTest, WithoutWavesEverythingFitsSoNoCacheModeWarning)
{
    // MELKA does not preload by its properties; the empty total decides.
    auto root = chain({node(eLOAD), node(eSETVAR)});
    // Trigger 2 is set to check that the root's config is copied into currentCwvf.
    root->config.trigger = 2;
    auto& plan = planner(root);
    plan.planCache();
    EXPECT_TRUE(probe(plan).preloadAll());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(root->currentCwvf, root->config);
}

TEST_F(PrefetchPlannerCachePlanningTest, LundeBAndCRefuseUsedWavesBeyondTheWaveMemory)
{
    for (AwgDeviceType kind : {AwgDeviceType::LUNDEB, AwgDeviceType::LUNDEA}) {
        SCOPED_TRACE(static_cast<int>(kind));
        useKind(kind);
        const std::string w = addWave(64);
        auto& plan = planner(node(eLOAD));
        // Places the wave 64 bytes before the end of wave memory.
        planned(w)->globalAddress = constants.waveMemorySize - 64;
        plan.recordUsedWaves(*waveNode(ePLAY, w));  // 128 bytes: ends 64 past the memory
        if (kind == AwgDeviceType::LUNDEB) {
            try {
                plan.planCache();
                // Reached only if planCache did not throw on LUNDEB; LUNDEA in the same setup must
                // not throw.
                ADD_FAILURE() << "not refused";
            } catch (const VLAWGCompilerException& e) {
                EXPECT_EQ(textOf(e), ErrorMessages::text(51));
            }
        } else {
            EXPECT_NO_THROW(plan.planCache());
        }
    }
}

TEST_F(PrefetchPlannerCachePlanningTest, PreloadsFollowTheUsedWavesAndTakeOverTheirLoads)
{
    useKind(AwgDeviceType::VESKA);
    const std::string a = addWave(64);
    const std::string b = addWave(64);
    const std::string unloaded = addWave(64);

    // Loads made for single plays, one of them in a branch.
    auto play1 = waveNode(ePLAY, a, 21);
    auto play2 = waveNode(ePLAY, a, 31);
    auto load1 = waveNode(eLOAD, a, 21);
    auto load2 = waveNode(eLOAD, a, 31);
    load1->play = {play1};
    load2->play = {play2};
    auto branch = node(eBRANCH, 25);
    branch->branches = {chain({load2, play2})};
    auto root = chain({node(eLOAD, 5), load1, play1, branch});
    auto& plan = planner(root);
    // Waves are recorded in the order b, a, unloaded. The preloads follow that order, and unloaded
    // gets none because it does not need loading.
    for (const auto& name : {b, a, unloaded}) {
        plan.recordUsedWaves(*waveNode(ePLAY, name));
    }
    planned(a)->needsLoad = true;
    planned(b)->needsLoad = true;
    // b is marked resident, so its preload's info copies that flag while a's does not.
    planned(b)->resident = true;

    const auto last = plan.insertPreloads(root);

    const auto preloadB = root->next;
    const auto preloadA = preloadB->next;
    EXPECT_EQ(last, preloadA);
    EXPECT_EQ(preloadB->getWave(), b);
    EXPECT_EQ(preloadA->getWave(), a);
    // Both preloads take the root's asmId, 5.
    EXPECT_EQ(preloadB->asmId, 5);
    EXPECT_EQ(preloadA->asmId, 5);
    EXPECT_EQ(preloadA->next, play1);  // load1 is gone
    EXPECT_EQ(play1->parent.lock(), preloadA);
    // load2 is removed from the branch as well, so play2 becomes the branch's first entry with the
    // branch as its parent.
    EXPECT_EQ(branch->branches[0], play2);  // so is load2
    EXPECT_EQ(play2->parent.lock(), branch);

    // preloadA collects the plays of both removed loads in chain order. preloadB collects none
    // because no load for b was in the tree.
    ASSERT_EQ(preloadA->play.size(), 2u);
    EXPECT_EQ(preloadA->play[0].lock(), play1);
    EXPECT_EQ(preloadA->play[1].lock(), play2);
    EXPECT_TRUE(preloadB->play.empty());
    EXPECT_EQ(play1->loadNode.lock(), preloadA);
    EXPECT_EQ(play2->loadNode.lock(), preloadA);

    // The preload flag gives each load a wave-address register, which its
    // plays share, and a copy of the wave's resident flag.
    const auto& infoA = plan.existingInfo(preloadA);
    EXPECT_TRUE(infoA.waveAddressReg.isValid());
    EXPECT_FALSE(infoA.cachePositionReg.isValid());
    EXPECT_EQ(plan.existingInfo(play1).waveAddressReg, infoA.waveAddressReg);
    EXPECT_EQ(plan.existingInfo(play2).waveAddressReg, infoA.waveAddressReg);
    // Each preload gets its own wave-address register.
    EXPECT_FALSE(plan.existingInfo(preloadB).waveAddressReg == infoA.waveAddressReg);
    EXPECT_TRUE(plan.existingInfo(preloadB).resident);
    EXPECT_FALSE(infoA.resident);
}

TEST_F(PrefetchPlannerCachePlanningTest, PreloadsWithoutThePreloadFlagUseCachePositions)
{
    const std::string a = addWave(64);
    auto root = chain({node(eLOAD, 5), node(eSETVAR, 6)});
    auto& plan = planner(root);
    plan.recordUsedWaves(*waveNode(ePLAY, a));
    planned(a)->needsLoad = true;
    const auto last = plan.insertPreloads(root);
    EXPECT_EQ(last->getWave(), a);
    // Without the preload flag, the preload gets a cache-position register instead of a
    // wave-address register.
    EXPECT_TRUE(plan.existingInfo(last).cachePositionReg.isValid());
    EXPECT_FALSE(plan.existingInfo(last).waveAddressReg.isValid());

    // A start without a next gets nothing.
    auto lonely = node(eLOAD);
    // A start with no next is returned unchanged and gets nothing linked. A null start returns
    // null.
    EXPECT_EQ(plan.insertPreloads(lonely), lonely);
    EXPECT_EQ(lonely->next, nullptr);
    EXPECT_EQ(plan.insertPreloads(nullptr), nullptr);
}

TEST_F(PrefetchPlannerCachePlanningTest, PlanNodeKeepsTheLockTableOverBodies)
{
    auto& plan = planner(node(eLOAD));
    auto loop = node(eLOOP);
    loop->loop = chain({waveNode(eLOCK, "x"), waveNode(eUNLOCK, "y")});
    auto branch = node(eBRANCH);
    branch->branches = {nullptr, waveNode(eLOCK, "z")};
    // The walk visits y's lock, then the loop body, locking x and unlocking y, then the branch,
    // skipping its null entry and locking z. The wave-less lock at the end adds no key.
    plan.planNode(chain({waveNode(eLOCK, "y"), loop, branch, node(eLOCK)}), probe(plan).cache());
    EXPECT_EQ(probe(plan).lockedWaves(), (std::unordered_map<std::string, bool>{{"x", true}, {"y", false}, {"z", true}}));
}
