/*
 * Tests the planner's data model. It covers the cache sized per device kind at construction and
 * the info table, which starts with only the root. It covers node-info reads, where info creates a
 * default entry and existingInfo throws instead. It also covers the per-device lists of used waves
 * with their byte extent and total, and insertBefore on next, branch-entry and loop-body links.
 */
#include "PlannerFixture.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

class PrefetchPlannerModelTest : public PlannerFixture {};

// Collects the wave names in list order, so comparisons also check the order.
std::vector<std::string> names(const PrefetchPlanner::WaveList& waves)
{
    std::vector<std::string> result;
    for (const auto& wave : waves) {
        result.push_back(wave->name);
    }
    return result;
}

}  // namespace

TEST_F(PrefetchPlannerModelTest, ConstructionSizesTheCacheAndRecordsOnlyTheRoot)
{
    // Each row gives a device kind, its expected cache size in bytes and its granularity.
    const std::vector<std::tuple<AwgDeviceType, uint32_t, uint32_t>> kinds = {
        {AwgDeviceType::MELKA, 0x20000, 32},   {AwgDeviceType::MELKD, 0x20000, 32},
        {AwgDeviceType::VESKA, 0x100000, 64},  {AwgDeviceType::LUNDEA, 0x100000, 64},
        {AwgDeviceType::LUNDEB, 0x60000, 64},  {AwgDeviceType::LUNDEC_SG, 0x60000, 64},
    };
    for (const auto& [kind, size, granularity] : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Two devices give two used-wave lists, which is checked below.
        useKind(kind, 2);
        auto root = node(eLOAD);
        auto& plan = planner(root);
        EXPECT_EQ(probe(plan).cache()->getSize(), size);
        EXPECT_EQ(probe(plan).cache()->getGranularity(), granularity);
        EXPECT_EQ(probe(plan).cache()->isPreloadAll(), config.devicePropsFlag);
        ASSERT_EQ(probe(plan).nodeInfo().size(), 1u);
        // The root starts with the whole cache free, so for MELKA that is 0x20000 bytes.
        EXPECT_EQ(plan.existingInfo(root).freeCache, size);
        EXPECT_EQ(probe(plan).usedWaves().size(), 2u);
        EXPECT_EQ(probe(plan).maxPathCount(), 1);
        EXPECT_FALSE(probe(plan).preloadAll());
        EXPECT_FALSE(probe(plan).commonConfigValid());
        EXPECT_EQ(probe(plan).commonConfig().channelMask, 0xFFFFFFFFu);
        // The common config is compared with a default PlayConfig through toWord(0).
        EXPECT_EQ(probe(plan).commonConfig().toWord(0), PlayConfig{}.toWord(0));
    }
}

TEST_F(PrefetchPlannerModelTest, DeviceCountsOfZeroAndBelow)
{
    // A channelGrouping of 0 yields no used-wave lists, and -1 makes construction throw
    // std::length_error.
    config.channelGrouping = 0;
    EXPECT_TRUE(probe(planner(node(eLOAD))).usedWaves().empty());
    config.channelGrouping = -1;
    EXPECT_THROW(planner(std::make_shared<Node>(eLOAD, 0, 1)), std::length_error);
}

TEST_F(PrefetchPlannerModelTest, UntouchedNodesReadAsDefaultsButCheckedReadsDoNotCreate)
{
    auto& plan = planner(node(eLOAD));
    auto other = node(ePLAY);
    // The failed lookup uses the message the standard library gives from unordered_map::at for a
    // missing key, and the table keeps its single root entry.
    EXPECT_THROW(plan.existingInfo(other), std::out_of_range);
    try {
        plan.existingInfo(other);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }
    EXPECT_EQ(probe(plan).nodeInfo().size(), 1u);

    // info adds a default entry for an unknown node, so the table grows from 1 to 2.
    const NodeInfo& fresh = plan.info(other);
    // Defaults are playMode 3, one path, one segment, loop level 0, no free cache, no registers
    // and no region.
    EXPECT_EQ(fresh.playMode, 3u);
    EXPECT_EQ(fresh.pathCount, 1);
    EXPECT_EQ(fresh.segmentCount, 1);
    EXPECT_EQ(fresh.loopLevel, 0);
    EXPECT_EQ(fresh.freeCache, 0u);
    EXPECT_FALSE(fresh.waveAddressReg.isValid());
    EXPECT_FALSE(fresh.cachePositionReg.isValid());
    EXPECT_EQ(fresh.cacheRegion, nullptr);
    EXPECT_EQ(probe(plan).nodeInfo().size(), 2u);
}

TEST_F(PrefetchPlannerModelTest, UsedWavesInOrderOfFirstUsePerDeviceWithoutUnknownNames)
{
    useKind(AwgDeviceType::VESKA, 2);
    const std::string a = addWave(64);
    const std::string b = addWave(64);
    const std::string c = addWave(64);
    auto& plan = planner(node(eLOAD));

    auto both = node(ePLAY);
    // This play uses b on device 0 and a on device 1.
    both->setWave(b, 0);
    both->setWave(a, 1);
    plan.recordUsedWaves(*both);
    plan.recordUsedWaves(*waveNode(ePLAY, "neverDefined"));
    plan.recordUsedWaves(*waveNode(ePLAY, c));
    plan.recordUsedWaves(*waveNode(ePLAY, b));  // again: stays at its first place
    auto first = node(ePLAY);
    first->setWave(a, 0);
    plan.recordUsedWaves(*first);

    // Device 0 lists b, c, then a in order of first use, and the repeated b does not move. The
    // undefined name is left out here.
    EXPECT_EQ(names(plan.getUsedWaveforms(0)), (std::vector<std::string>{b, c, a}));
    EXPECT_EQ(names(plan.getUsedWaveforms(1)), (std::vector<std::string>{a}));
    EXPECT_EQ(probe(plan).usedWaves()[0].size(), 4u);  // the unknown name is listed, only not handed out
    try {
        // Only devices 0 and 1 exist, so index 2 throws with the vector::at message.
        plan.getUsedWaveforms(2);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
}

TEST_F(PrefetchPlannerModelTest, ExtentAndTotalOfTheUsedWaves)
{
    config.waveBase = 0x4000;
    // Both waves are 0x800 bytes, at 0x4000 and 0x5000.
    const std::string a = addWave(0x400);  // 0x800 bytes at 16 bits
    const std::string b = addWave(0x400);
    const std::string unknownToTheTable = "ghost";
    auto& plan = planner(node(eLOAD));
    planned(a)->globalAddress = 0x4000;
    planned(b)->globalAddress = 0x5000;
    for (const auto& name : {a, b, unknownToTheTable}) {
        plan.recordUsedWaves(*waveNode(ePLAY, name));
    }
    // The extent runs from 0x4000 to b's end at 0x5800, which is 0x1800 bytes; the total is 2 ×
    // 0x800. The ghost name adds to neither.
    EXPECT_EQ(plan.getWaveMemoryExtent(), 0x1800u);
    EXPECT_EQ(plan.getTotalWaveBytes(), 0x1000u);
}

TEST_F(PrefetchPlannerModelTest, OnlyAMultiDeviceVeskaMeasuresEveryDevice)
{
    struct Case {
        AwgDeviceType kind;
        uint32_t expectedTotal;
    };
    // Device 0 uses one wave of 0x800 bytes, device 1 two; the configured
    // device is 0.
    for (const Case& c : {Case{AwgDeviceType::VESKA, 0x1000}, Case{AwgDeviceType::LUNDEA, 0x800}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        useKind(c.kind, 2);
        const std::string a = addWave(0x400);
        const std::string b = addWave(0x400);
        auto& plan = planner(node(eLOAD));
        planned(b)->globalAddress = 0x3000;
        auto onBoth = node(ePLAY);
        onBoth->setWave(a, 0);
        onBoth->setWave(a, 1);
        auto second = node(ePLAY);
        second->setWave(b, 1);
        plan.recordUsedWaves(*onBoth);
        plan.recordUsedWaves(*second);
        // VESKA counts a once plus b, 0x1000 in all, while LUNDEA counts only device 0's a.
        EXPECT_EQ(plan.getTotalWaveBytes(), c.expectedTotal);
        // 0x3800 matches b's end at 0x3000 + 0x800, reached only when device 1 is measured.
        EXPECT_EQ(plan.getWaveMemoryExtent(), c.kind == AwgDeviceType::VESKA ? 0x3800u : 0x800u);
    }
}

TEST_F(PrefetchPlannerModelTest, InsertBeforeTakesTheNodesPlaceInEveryKindOfLink)
{
    auto& plan = planner(node(eLOAD));
    (void)plan;

    auto parent = node(eSETVAR);
    auto child = node(ePLAY);
    // insertBefore reaches the predecessor through child's parent link, which chain() set here.
    chain({parent, child});
    auto inserted = node(eLOAD);
    PrefetchPlanner::insertBefore(child, inserted);
    EXPECT_EQ(parent->next, inserted);
    EXPECT_EQ(inserted->next, child);
    EXPECT_EQ(inserted->parent.lock(), parent);
    EXPECT_EQ(child->parent.lock(), inserted);

    auto branch = node(eBRANCH);
    auto entry = node(ePLAY);
    branch->branches = {node(ePLAY), entry};
    // The branch and loop cases set the parent link by hand, since the slot to replace is found
    // through it.
    entry->parent = branch;
    auto inBranch = node(eLOAD);
    PrefetchPlanner::insertBefore(entry, inBranch);
    // The new node replaces the entry in its branch slot, and the other entry stays untouched.
    EXPECT_EQ(branch->branches[1], inBranch);
    EXPECT_EQ(inBranch->next, entry);

    auto loop = node(eLOOP);
    auto body = node(ePLAY);
    loop->loop = body;
    body->parent = loop;
    auto inLoop = node(eLOAD);
    PrefetchPlanner::insertBefore(body, inLoop);
    // The loop's body now starts at the inserted node, and that node has the loop as parent.
    EXPECT_EQ(loop->loop, inLoop);
    EXPECT_EQ(inLoop->parent.lock(), loop);

    // Without a parent only the two nodes change.
    auto orphan = node(ePLAY);
    auto front = node(eLOAD);
    PrefetchPlanner::insertBefore(orphan, front);
    EXPECT_EQ(front->next, orphan);
    EXPECT_EQ(orphan->parent.lock(), front);
    EXPECT_EQ(front->parent.lock(), nullptr);
}
