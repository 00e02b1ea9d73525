/*
 * Tests how play configurations flow through a node chain. The fixture builds plays, setprecomp
 * nodes and chains. Its propagate step seeds the root's current configuration from the root's own
 * config, then runs propagatePlayConfig. The tests then read each node's config, currentCwvf,
 * rates and precomp flags, and the planner's common configuration through probe. Failing inputs
 * must throw the compiler exception whose text matches a numbered error message. playConfigEquals
 * and chainIgnoresPrecompFlags are also checked directly.
 */
#include "PlannerFixture.hpp"

#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "wavetable/PlayConfigPropagation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

class PrefetchPlannerPlayConfigTest : public PlannerFixture {
protected:
    // Each play gets channel mask 1 and the given trigger. Since trigger takes part in
    // playConfigEquals, two plays made with different triggers have configurations that compare
    // unequal.
    NodePtr play(uint32_t trigger = 0)
    {
        auto made = node(ePLAY);
        made->config.channelMask = 1;
        made->config.trigger = trigger;
        return made;
    }

    // Propagates from root as cache planning does.
    PrefetchPlanner& propagate(const NodePtr& root)
    {
        auto& plan = planner(root);
        // The walk starts from whatever the root's currentCwvf holds, so it is set to the root's
        // config first.
        root->currentCwvf = root->config;
        plan.propagatePlayConfig(root);
        return plan;
    }

    // Passes only when propagation throws VLAWGCompilerException with exactly the text of the
    // numbered message. A normal return records a failure, and any other exception type escapes
    // the test.
    void expectFailure(const NodePtr& root, int message)
    {
        try {
            propagate(root);
            ADD_FAILURE() << "no exception";
        } catch (const VLAWGCompilerException& e) {
            EXPECT_EQ(std::string(e.what()), ErrorMessages::text(message));
        }
    }

    // Sets defaultPrecompFlags, which later tests read back from plays and from the nodes that
    // follow them.
    NodePtr setPrecomp(uint32_t flags)
    {
        auto made = node(eSETPRECOMP);
        made->defaultPrecompFlags = flags;
        return made;
    }
};

// The expected configuration wherever propagation finds no single configuration to carry on.
const PlayConfig kUnset{};

}  // namespace

// now never takes part in the comparison. hold counts only at a positive rate: with rate 0 or -1,
// a config with hold set still equals one without it.
TEST(PlayConfigEquals, ComparesWhatTheCwvfCarries)
{
    PlayConfig a;
    a.rate = 2;
    PlayConfig b = a;
    b.now = true;
    EXPECT_TRUE(playConfigEquals(a, b));
    b = a;
    b.hold = true;
    EXPECT_FALSE(playConfigEquals(a, b)) << "a positive rate compares hold";
    a.rate = b.rate = 0;
    EXPECT_TRUE(playConfigEquals(a, b));
    a.rate = b.rate = -1;
    EXPECT_TRUE(playConfigEquals(a, b));
    // The rate is -1 here, so these fields count whatever the rate is; raising any one of them by
    // one must make the configs unequal.
    for (auto field : {&PlayConfig::suppress, &PlayConfig::markerBits, &PlayConfig::trigger,
                       &PlayConfig::precompFlags, &PlayConfig::channelMask}) {
        PlayConfig c = a;
        c.*field += 1;
        EXPECT_FALSE(playConfigEquals(a, c));
    }
    PlayConfig d = a;
    d.dummy = true;
    EXPECT_FALSE(playConfigEquals(a, d));
}

TEST_F(PrefetchPlannerPlayConfigTest, ChainsIgnorePrecompFlagsBehindASetprecompOrWithoutPlays)
{
    struct Case {
        const char* what;
        std::vector<int32_t> types;
        bool ignores;
    };
    // True when no play is reached, or when a setprecomp comes before the first play; a table node
    // is not treated as a play. A branch or loop first gives false, and a null chain gives true.
    const std::vector<Case> cases = {
        {"no play at all", {eRATE, eSETVAR}, true},
        {"a play first", {eRATE, ePLAY, eSETPRECOMP}, false},
        {"a setprecomp before the play", {eSETPRECOMP, ePLAY}, true},
        {"a branch first", {eBRANCH, eSETPRECOMP}, false},
        {"a loop first", {eSETVAR, eLOOP}, false},
        {"a table node does not count", {eTABLE, eSETPRECOMP, ePLAY}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NodePtr> nodes;
        for (int32_t type : c.types) {
            nodes.push_back(node(type));
        }
        EXPECT_EQ(chainIgnoresPrecompFlags(chain(nodes)), c.ignores);
    }
    EXPECT_TRUE(chainIgnoresPrecompFlags(nullptr));
}

// The common configuration is recorded at the first play and stays valid while later plays match
// it. third, with trigger 1, is used only in the second chain, where it invalidates the common
// configuration.
TEST_F(PrefetchPlannerPlayConfigTest, PlaysOfOneConfigurationShareItUntilAnotherPlayDiffers)
{
    auto first = play();
    auto second = play();
    auto table = node(eTABLE);
    table->config.trigger = 3;
    auto third = play(1);
    auto root = chain({node(eLOAD), first, second, table});
    auto& plan = propagate(root);
    EXPECT_TRUE(probe(plan).commonConfigValid());
    EXPECT_EQ(probe(plan).commonConfigNode(), first);
    EXPECT_EQ(probe(plan).commonConfig(), first->config);
    // The table node sets the current configuration all the same.
    EXPECT_EQ(table->currentCwvf, table->config);

    auto root2 = chain({node(eLOAD), play(), play(), third});
    EXPECT_FALSE(probe(propagate(root2)).commonConfigValid());
}

// The rate node's globalRate of 5 fills a play whose rate is -1, while a play with rate 2 keeps
// its own. The setprecomp's flags of 2 reach both config.precompFlags and defaultPrecompFlags, and
// the trailing setvar inherits the last play's config, currentCwvf and global rate.
TEST_F(PrefetchPlannerPlayConfigTest, RatesAndPrecompFlagsFlowIntoThePlays)
{
    auto rate = node(eRATE);
    rate->globalRate = 5;
    auto unnamed = play();
    unnamed->config.rate = -1;
    auto named = play();
    named->config.rate = 2;
    auto root = chain({node(eLOAD), rate, setPrecomp(2), unnamed, named, node(eSETVAR)});
    propagate(root);
    EXPECT_EQ(unnamed->config.rate, 5);
    EXPECT_EQ(unnamed->globalRate, 5);
    EXPECT_EQ(named->config.rate, 2);
    EXPECT_EQ(named->config.precompFlags, 2u);
    EXPECT_EQ(named->defaultPrecompFlags, 2u);
    const auto last = named->next;
    EXPECT_EQ(last->config, named->config);
    EXPECT_EQ(last->currentCwvf, named->config);
    EXPECT_EQ(last->globalRate, 5);
}

// The hold play differs only in hold and channel mask 3. On VESKA it keeps the configuration of
// the play before it and the common configuration stays valid; on MELKA it takes its own, which
// invalidates the common configuration.
TEST_F(PrefetchPlannerPlayConfigTest, ABaseRateHoldPlayKeepsTheConfigurationBeforeItWhereTheDeviceAllows)
{
    for (AwgDeviceType kind : {AwgDeviceType::VESKA, AwgDeviceType::MELKA}) {
        SCOPED_TRACE(static_cast<int>(kind));
        useKind(kind);
        auto before = play();
        auto hold = play();
        hold->config.hold = true;
        hold->config.channelMask = 3;
        auto root = chain({node(eLOAD), before, hold});
        auto& plan = propagate(root);
        if (kind == AwgDeviceType::VESKA) {
            EXPECT_EQ(hold->currentCwvf, before->config);
            EXPECT_TRUE(probe(plan).commonConfigValid());
        } else {
            EXPECT_EQ(hold->currentCwvf, hold->config);
            EXPECT_FALSE(probe(plan).commonConfigValid());
        }
    }
}

TEST_F(PrefetchPlannerPlayConfigTest, ABranchEndsInTheConfigurationAllItsBodiesEndIn)
{
    struct Case {
        const char* what;
        uint32_t firstTrigger;
        uint32_t secondTrigger;
        bool maySkip;
        bool keepsCommon;
    };
    // The branch keeps a's config only when every body ends in the same configuration. When the
    // branch may skip all bodies, that ending must also equal the configuration before the branch:
    // trigger 1 after trigger 0 gives kUnset, while 0 after 0 keeps it.
    const std::vector<Case> cases = {
        {"the same in both", 1, 1, false, true},
        {"different ones", 1, 2, false, false},
        {"may skip: bodies differ from before", 1, 1, true, false},
        {"may skip: bodies end as before", 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = play(0);
        auto branch = node(eBRANCH);
        branch->branchMaySkipAllBodies = c.maySkip;
        auto a = play(c.firstTrigger);
        auto b = play(c.secondTrigger);
        branch->branches = {chain({node(eSETVAR), a}), b};
        auto after = node(eSETVAR);
        propagate(chain({node(eLOAD), before, branch, after}));
        const PlayConfig expected = c.keepsCommon ? a->config : kUnset;
        EXPECT_EQ(branch->config, expected);
        EXPECT_EQ(branch->currentCwvf, expected);
        EXPECT_EQ(after->config, expected);
        // An entry that is no play starts from the configuration before it.
        EXPECT_EQ(branch->branches[0]->config, before->config);
    }
}

// The first body sets precomp flags 1 and plays, while the second plays with the previous flags. A
// play reached directly after the branch raises message 195, but a setprecomp(0) in between lets
// propagation pass.
TEST_F(PrefetchPlannerPlayConfigTest, BranchesThatEndWithOtherPrecompFlagsMustNotReachAPlay)
{
    auto makeBranch = [&] {
        auto branch = node(eBRANCH);
        branch->branches = {chain({setPrecomp(1), play()}), play()};
        return branch;
    };
    expectFailure(chain({node(eLOAD), makeBranch(), play()}), 195);

    auto branch = makeBranch();
    auto after = setPrecomp(0);
    auto root = chain({node(eLOAD), branch, node(eSETVAR), after, play()});
    EXPECT_NO_THROW(propagate(root));
    // The flags of the first body are taken on.
    EXPECT_EQ(branch->defaultPrecompFlags, 1u);
}

// The loop body sets flags 2 and plays. Ending in a setvar is accepted, and that setvar's
// defaultPrecompFlags becomes 2. loop->loop->next is the body's play, whose config the loop node
// takes. A play right after the loop raises message 196.
TEST_F(PrefetchPlannerPlayConfigTest, ALoopThatChangesThePrecompFlagsMustNotReachAPlayWithThem)
{
    auto makeLoop = [&] {
        auto loop = node(eLOOP);
        loop->loop = chain({setPrecomp(2), play()});
        return loop;
    };
    auto loop = makeLoop();
    auto end = node(eSETVAR);
    EXPECT_NO_THROW(propagate(chain({node(eLOAD), loop, end})));
    EXPECT_EQ(end->defaultPrecompFlags, 2u);
    EXPECT_EQ(loop->config, loop->loop->next->config);

    expectFailure(chain({node(eLOAD), makeLoop(), play()}), 196);

    // A body that plays before it sets the flags plays with either value.
    auto early = node(eLOOP);
    // No play follows the loop here. On a later pass the body's first play runs with flags 2, so
    // message 196 is still raised.
    early->loop = chain({play(), setPrecomp(2)});
    expectFailure(chain({node(eLOAD), early}), 196);
}
