/*
 * Tests markFixedWaveforms on VESKA, which decides per wave whether its allocation stays fixed or
 * streams. It also tests the channel mask and table flag derived from recorded play
 * configurations. The fixture creates waves with a chosen FIFO allocation size and keeps the sizes
 * in sizes. plan copies them into each planned entry once the planner exists, so a wave's size is
 * known before marking. Tests then read fixedAllocation for each wave.
 */
#include "PlannerFixture.hpp"

#include <gtest/gtest.h>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

class PrefetchPlannerFixedWavesTest : public PlannerFixture {
protected:
    // Every test here runs on VESKA.
    PrefetchPlannerFixedWavesTest() { useKind(AwgDeviceType::VESKA); }

    // A wave whose FIFO allocation takes the given bytes.
    std::string wave(uint32_t allocationBytes)
    {
        const std::string name = addWave(64);
        sizes.emplace_back(name, allocationBytes);
        return name;
    }

    PrefetchPlanner& plan(NodePtr root)
    {
        auto& made = planner(std::move(root));
        // The sizes are applied after the planner is made, because they are set on the planned
        // entries that planned returns.
        for (const auto& [name, bytes] : sizes) {
            planned(name)->allocationSize = bytes;
        }
        return made;
    }

    bool fixed(const std::string& name) const { return planned(name)->fixedAllocation; }

    // Pairs each wave's name with its allocation size, in the order the waves were created.
    std::vector<std::pair<std::string, uint32_t>> sizes;
};

}  // namespace

TEST_F(PrefetchPlannerFixedWavesTest, FirstPlaySmallWavesAndBodyHeadsAreFixed)
{
    const std::string first = wave(100000);
    const std::string small = wave(4096);
    const std::string inLoop = wave(100000);
    const std::string inBranch = wave(100000);
    const std::string atEightK = wave(8192);

    auto loop = node(eLOOP);
    loop->loop = chain({node(eSETVAR), waveNode(ePLAY, inLoop)});
    auto branch = node(eBRANCH);
    branch->branches = {waveNode(ePLAY, inBranch)};
    // Not small, but the walk up meets the branch node it follows.
    auto afterFixed = waveNode(ePLAY, atEightK);
    // The wave "notInTheTable" was never added, so markFixedWaveforms meets a play of a wave that
    // has no planned entry.
    auto root = chain({node(eLOAD), waveNode(ePLAY, first), waveNode(ePLAY, small), loop, branch,
                       waveNode(ePLAY, "notInTheTable"), afterFixed});

    plan(root).markFixedWaveforms();
    EXPECT_TRUE(fixed(first));
    EXPECT_TRUE(fixed(small));
    EXPECT_TRUE(fixed(inLoop));
    EXPECT_TRUE(fixed(inBranch));
    EXPECT_TRUE(fixed(atEightK));
}

TEST_F(PrefetchPlannerFixedWavesTest, APlayBehindAStreamedWaveIsFixedUnlessThatPlayIsLong)
{
    const std::string a = wave(100000);
    const std::string b = wave(100000);
    const std::string c = wave(100000);
    const std::string d = wave(100000);
    const std::string e = wave(100000);

    auto longPlay = waveNode(ePLAY, d);
    longPlay->length = 40000;  // 80000 bytes at 16 bits per sample
    auto exactlyStreamingPages = waveNode(ePLAY, b);
    // The plays run in the order a, b, c, d, e after the root, so each decision depends on the
    // plays before it.
    auto root = chain({node(eLOAD), waveNode(ePLAY, a), exactlyStreamingPages, waveNode(ePLAY, c), longPlay,
                       waveNode(ePLAY, e)});
    plan(root).markFixedWaveforms();

    EXPECT_TRUE(fixed(a));   // first
    EXPECT_FALSE(fixed(b));  // behind a fixed wave, up to the root: streamed
    EXPECT_TRUE(fixed(c));   // behind b, which streams
    EXPECT_TRUE(fixed(d));   // passes over c, which is fixed, to b, which streams
    EXPECT_FALSE(fixed(e));  // behind a play of 80000 bytes
    (void)exactlyStreamingPages;
}

TEST_F(PrefetchPlannerFixedWavesTest, APlayOfExactlySixteenPagesStillCountsAsShort)
{
    // b is 8192 bytes: not small, so it is decided by the plays above it.
    const std::string a = wave(100000);
    // b's 8192 bytes are too large to count as small in the way 4096 did in the first test.
    const std::string b = wave(8192);
    const std::string c = wave(100000);
    auto sixteenPages = waveNode(ePLAY, b);
    sixteenPages->length = 32768;  // 65536 bytes: not greater than the limit
    auto root = chain({node(eLOAD), waveNode(ePLAY, a), sixteenPages, waveNode(ePLAY, c)});
    plan(root).markFixedWaveforms();
    // b is not fixed because it stands behind a's fixed play, and c is fixed because b's play does
    // not count as long.
    EXPECT_FALSE(fixed(b));
    EXPECT_TRUE(fixed(c));
}

TEST_F(PrefetchPlannerFixedWavesTest, AnAlreadyFixedWaveKeepsFirstForTheNextOne)
{
    const std::string pinned = wave(100000);
    const std::string next = wave(100000);
    auto root = chain({node(eLOAD), waveNode(ePLAY, pinned), waveNode(ePLAY, next)});
    auto& p = plan(root);
    // pinned is marked fixed before the call, so the walk treats it as the first fixed wave.
    planned(pinned)->fixedAllocation = true;
    p.markFixedWaveforms();
    EXPECT_TRUE(fixed(next));
}

TEST_F(PrefetchPlannerFixedWavesTest, ChannelSummaryOfTheRecordedPlayConfigurations)
{
    auto& p = plan(node(eLOAD));
    // With no recorded configurations the mask is 0 and the flag is off.
    EXPECT_EQ(p.getTableEntryMask(), 0u);
    EXPECT_FALSE(p.hasTableEntryFlag());

    PlayConfig first;
    first.suppress = 0xFFFFFFFC;
    PlayConfig second;
    second.suppress = 0xFFFFFFFD;
    probe(p).recordedConfigs() = {first, second};
    // 0xFFFFFFFC has bits 0 and 1 clear and 0xFFFFFFFD has bit 1 clear. The combined mask, 0x3,
    // matches the union of those clear bits.
    EXPECT_EQ(p.getTableEntryMask(), 0x3u);
    EXPECT_FALSE(p.hasTableEntryFlag());

    second.is4Channel = true;
    probe(p).recordedConfigs().push_back(second);
    // One 4-channel configuration among the recorded ones is enough to set the flag.
    EXPECT_TRUE(p.hasTableEntryFlag());
}
