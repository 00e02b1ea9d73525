/*
 * Tests the text printTree writes for node chains. Each line starts with the suppress field in
 * decimal, padded into brackets, and node ids appear in hex. Branch and loop bodies are indented,
 * and loads and plays of waves show their cache region, registers and related nodes. The print
 * helper also checks that the stream is left in decimal after printing.
 */
#include "PlannerFixture.hpp"

#include <gtest/gtest.h>

#include <sstream>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

class PrefetchPlannerTreePrintTest : public PlannerFixture {
protected:
    std::string print(PrefetchPlanner& plan, const NodePtr& from = nullptr, int32_t indent = 0)
    {
        std::ostringstream out;
        plan.printTree(from, indent, out);
        // The hex output must not leave the stream's base switched, or later numbers written to it
        // would print in hex.
        EXPECT_EQ(out.flags() & std::ios_base::basefield, std::ios_base::dec);
        return out.str();
    }
};

}  // namespace

TEST_F(PrefetchPlannerTreePrintTest, PrefixHoldsTheSuppressFieldInDecimalAndIdsAreHex)
{
    auto root = node(eLOAD, 26);
    auto rate = node(eRATE, 27);
    rate->globalRate = 12;
    rate->config.suppress = 0x3fff;
    auto setvar = node(eSETVAR, 28);
    setvar->indexOffsetReg = AsmRegister(11);
    auto precomp = node(eSETPRECOMP, 29);
    precomp->config.precompFlags = 12;
    auto& plan = planner(chain({root, rate, setvar, precomp, node(eAWG_READY, 30), node(eSYNC_BRENLO, 31)}));

    // Suppress 0x3fff prints as 16383, and rate 12 as c. Register 11 shows as Rb, and asmIDs 26,
    // 28 and 30 as 1a, 1c and 1e. The precomp flags 12 stay decimal. Rate, setPrecomp and
    // sync_brenlo lines carry no asmID.
    EXPECT_EQ(print(plan), "[       0]load asmID 1a\n"
                           "[   16383]rate c\n"
                           "[       0]setvar  Rb asmID 1c\n"
                           "[       0]setPrecomp 12\n"
                           "[       0]awg_ready asmID 1e\n"
                           "[       0]sync_brenlo\n");
    // From a node of its own, at an indent.
    EXPECT_EQ(print(plan, precomp->next, 3), "[       0]   awg_ready asmID 1e\n[       0]   sync_brenlo\n");
}

TEST_F(PrefetchPlannerTreePrintTest, BranchesAndLoopsIndentTheirBodies)
{
    auto branch = node(eBRANCH, 1);
    branch->branches = {node(eDUMMYPLAY, 2), nullptr, node(eSYNC_DASTRO, 3)};
    auto loop = node(eLOOP, 4);
    loop->loop = node(ePLAY, 5);
    auto bodiless = node(eLOOP, 6);
    auto& plan = planner(chain({node(eLOAD, 0), branch, loop, bodiless, node(eTABLE, 7)}));

    // A null branch body prints "branch", space-aligned without a prefix. The bodiless loop leaves
    // only its bracketed prefix with no newline, so the table's line continues on the same line.
    EXPECT_EQ(print(plan), "[       0]load asmID 0\n"
                           "[       0]branch\n"
                           "[       0]  dummyPlay asmID 2\n"
                           "          branch\n"
                           "[       0]  sync_dastro asmID 3\n"
                           "[       0]loop\n"
                           "[       0]  play\n"
                           "[       0][       0]table\n");
}

TEST_F(PrefetchPlannerTreePrintTest, LoadsAndPlaysOfWavesShowTheirPlan)
{
    const std::string w = addWave(0x400);  // 0x800 bytes
    auto load = waveNode(eLOAD, w, 0x20);
    auto play = waveNode(ePLAY, w, 0x21);
    play->config.rate = -1;
    play->globalRate = 3;
    play->config.precompFlags = 2;
    load->play = {play};
    play->loadNode = load;
    auto& plan = planner(chain({node(eLOAD, 0x1f), load, play}));
    auto region = std::make_shared<Cache::Pointer>();
    region->position = 4096;
    plan.info(load).cacheRegion = region;
    plan.info(load).cachePositionReg = AsmRegister(10);
    plan.info(load).freeCache = 70000;
    plan.info(play).cachePositionReg = AsmRegister(10);

    // Register 10 prints as Ra, and the load's line names the play's asmID and ends with
    // (0,70000), the last number being freeCache. The rate -1 prints in hex as ffffffff.
    EXPECT_EQ(print(plan, load), "[       0]load " + w + " (1) @ 4096 with Ra asmID 20 pointing to asmID 21 (0,70000)\n"
                                 "[       0]play " + w + " (1) @ 4096 (load-asmID 20) with Ra asmID 21 rate ffffffff"
                                 " globalRate 3 precompFlags 2\n");
    // With the play's record as set up, the load claims no memory.
    EXPECT_EQ(plan.getMemoryDemand(load), 0u);
    plan.info(play).playMode = 0;  // stays resident: the load's bytes stay claimed
    EXPECT_EQ(plan.getMemoryDemand(load), 0x800u);

    // A line that needs the node's record fails without one.
    auto unplanned = waveNode(ePLAY, w, 0x22);
    // The unplanned node has no record in the planner, and the lookup throws std::out_of_range.
    EXPECT_THROW(print(plan, unplanned), std::out_of_range);
}
