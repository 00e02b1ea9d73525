/*
 * Tests InstrumentNodes, the helpers that store node writes, and the numeric conversions the node
 * writes rely on. InstrumentNodes builds its node map lazily and keeps it. It records used nodes
 * once each, in first-use order, together with the set of access modes per node, and it records
 * only the options found. The helper tests trace exact listings and bit patterns from given
 * inputs.
 */
#include "NodeWriterFixture.hpp"

#include "builtins/NodeMapBuilders.hpp"
#include "builtins/NodeValueConversions.hpp"
#include "frontend/StaticResources.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velora {
namespace {

using namespace fixture;

// Even a failed lookup builds the map. Lookup is case sensitive: "Oscs/0/freq" misses, with
// argument 0 in the exception, while "oscs/0/freq" hits. Two lookups give equal entries, each with
// its own data object.
TEST(InstrumentNodes, MapIsBuiltOnFirstLookupAndKeptAfterAMiss)
{
    InstrumentNodes nodes(AwgDeviceType::MELKA, {});
    EXPECT_FALSE(nodes.hasNodeMap());
    try {
        nodes.getNodeMapEntry("Oscs/0/freq");
        FAIL() << "no error";
    } catch (const CustomFunctionsValueException& e) {
        EXPECT_STREQ(e.what(), "node 'Oscs/0/freq' doesn't exist");
        EXPECT_EQ(e.argumentNumber, 0);
    }
    EXPECT_TRUE(nodes.hasNodeMap());
    const NodeMapEntry first = nodes.getNodeMapEntry("oscs/0/freq");
    const NodeMapEntry second = nodes.getNodeMapEntry("oscs/0/freq");
    EXPECT_EQ(first, second);
    EXPECT_NE(first.data.get(), second.data.get());
}

// A node used again keeps its first position and just adds its mode to nodeUsage. Here phaseshift
// collects {1, 2} from two modes, while enables/0 gets {0}.
TEST(InstrumentNodes, UsedNodesKeepFirstPositionAndCollectModes)
{
    InstrumentNodes nodes(AwgDeviceType::VESKA, {});
    const NodeMapEntry phase = nodes.getNodeMapEntry("sines/2/phaseshift");
    const NodeMapEntry enable = nodes.getNodeMapEntry("sines/2/enables/0");
    nodes.addUsedNode(phase, NodeAccessMode::eDIRECT);
    nodes.addUsedNode(enable, NodeAccessMode::eSOFT);
    nodes.addUsedNode(nodes.getNodeMapEntry("sines/2/phaseshift"), NodeAccessMode::eCUSTOM);
    ASSERT_EQ(nodes.usedNodes.size(), 2u);
    EXPECT_EQ(nodes.usedNodes[0], phase);
    EXPECT_EQ(nodes.usedNodePosition(enable), 1);
    EXPECT_EQ(nodes.nodeUsage.at(phase), (std::set<int>{1, 2}));
    EXPECT_EQ(nodes.nodeUsage.at(enable), (std::set<int>{0}));
}

TEST(InstrumentNodes, OptionsMatchExactlyAndAreRecordedWhenFound)
{
    // Options match exactly, so case and prefixes count, and usedOptions records only a match that
    // was found.
    InstrumentNodes nodes(AwgDeviceType::VESKA, {"MF", "PARO"});
    EXPECT_FALSE(nodes.hasOption("paro"));
    EXPECT_FALSE(nodes.hasOption("PAR"));
    EXPECT_TRUE(nodes.usedOptions.empty());
    EXPECT_TRUE(nodes.hasOption("PARO"));
    EXPECT_EQ(nodes.usedOptions, (std::set<std::string>{"PARO"}));
}

// Writing enables/0 a second time adds no new used node. The sets of the two nodes are {1} and
// {0}, and the configured option PARO is recorded as used.
TEST(InstrumentNodes, WritesRecordTheirNodesOnce)
{
    NodeWriterHarness harness({AwgDeviceType::VESKA, 1, 1, 0, {"PARO"}});
    harness.call("setInt", {text("sines/3/oscselect"), number(1)});
    harness.call("setInt", {text("sines/3/enables/0"), number(1)});
    const std::string again = harness.call("setInt", {text("sines/3/enables/0"), number(0)});
    EXPECT_NE(again.find("addi R4, R0, 1\nst R4, 17\n"), std::string::npos) << again;
    ASSERT_EQ(harness.nodes.usedNodes.size(), 2u);
    EXPECT_EQ(harness.nodes.nodeUsage.at(harness.nodes.usedNodes[0]), (std::set<int>{1}));
    EXPECT_EQ(harness.nodes.nodeUsage.at(harness.nodes.usedNodes[1]), (std::set<int>{0}));
    EXPECT_EQ(harness.nodes.usedOptions, (std::set<std::string>{"PARO"}));
}

TEST(NodeWriteHelpers, SampleRateComesFromTheProgramWhenDefined)
{
    // Without program resources, or with no DEVICE_SAMPLE_RATE defined, MELKA's constant 1.8e9
    // applies. Once defined, the program's 2.4e9 is used and deviceSampleRateUsed is set.
    const DeviceConstants melka = getDeviceConstants(AwgDeviceType::MELKA);
    EXPECT_EQ(nodeSampleRate(nullptr, melka), 1.8e9);
    auto predefined = std::make_shared<StaticResources>([](const std::string&) {});
    EXPECT_EQ(nodeSampleRate(predefined, melka), 1.8e9);
    predefined->addConstValue("DEVICE_SAMPLE_RATE", 2.4e9, ValueKind::eNONE);
    EXPECT_EQ(nodeSampleRate(predefined, melka), 2.4e9);
    EXPECT_TRUE(predefined->deviceSampleRateUsed);
}

TEST(NodeWriteHelpers, WaitCyclesAndRegisterPairs)
{
    NodeWriterHarness harness({});
    auto result = makeEvalResults();
    // 10 wait cycles become addi R1 plus a store to 105. The pair 0x16C16C16C16 splits into the
    // low word 0x16C16C16, which needs two instructions in R2 and is stored to 142, and the high
    // word 364 (0x16C), which needs one and is stored to 143.
    appendWaitCycles(harness.commands, 10, result);
    storeRegisterPair(harness.commands, 0x16C16C16C16, 142, 143, result);
    EXPECT_EQ(listing(result->code), "addi R1, R0, 10\nst R1, 105\n"
                                     "addi R2, R0, 3094\naddiu R2, R2, 93206\nst R2, 142\n"
                                     "addi R2, R0, 364\nst R2, 143\n");
}

TEST(NodeValueConversions, DefinedForEveryDouble)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double twoTo63 = 9223372036854775808.0;
    constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto min64 = std::numeric_limits<std::int64_t>::min();
    // saturatingInt64 cuts toward zero (-1.9 gives -1), clamps ±2^63 and ±infinity to the int64
    // limits, and maps NaN to 0.
    EXPECT_EQ(saturatingInt64(-1.9), -1);
    EXPECT_EQ(saturatingInt64(twoTo63), max64);
    EXPECT_EQ(saturatingInt64(-twoTo63), min64);
    EXPECT_EQ(saturatingInt64(inf), max64);
    EXPECT_EQ(saturatingInt64(-inf), min64);
    EXPECT_EQ(saturatingInt64(nan), 0);

    // fitsLong takes only whole values in the int64 range: -2^63 fits, 2^63 doesn't. fitsSoftLong
    // refuses -1 and infinity.
    EXPECT_TRUE(fitsLong(-twoTo63));
    EXPECT_FALSE(fitsLong(twoTo63));
    EXPECT_FALSE(fitsLong(nan));
    EXPECT_FALSE(fitsLong(0.5));
    EXPECT_TRUE(fitsSoftLong(0.0));
    EXPECT_FALSE(fitsSoftLong(-1.0));
    EXPECT_FALSE(fitsSoftLong(inf));

    // These are IEEE bit patterns. 1e39 is too large for a float and clamps to the largest finite
    // float, 0x7F7FFFFF, while infinity stays infinity. splitWords(-2) sign-extends into a high
    // word of -1.
    EXPECT_EQ(singlePrecisionBits(1.0), 0x3F800000);
    EXPECT_EQ(singlePrecisionBits(1e39), 0x7F7FFFFF);
    EXPECT_EQ(singlePrecisionBits(inf), 0x7F800000);
    EXPECT_TRUE(std::isnan(saturatingFloat(nan)));
    EXPECT_EQ(doublePrecisionWords(1.0).low, 0);
    EXPECT_EQ(doublePrecisionWords(1.0).high, 0x3FF00000);
    EXPECT_EQ(splitWords(-2).low, -2);
    EXPECT_EQ(splitWords(-2).high, -1);
}

}  // namespace
}  // namespace velora
