/*
 * Tests the planner's generateAsmList and limitPrefetchLength. generateAsmList takes a program in
 * which empty placeholder entries carry tree nodes, and it returns a longer list in which each
 * node's generated entries come just before that node's placeholder. The fixture builds
 * placeholders tied to nodes through asmId and builds NOP instructions on a chosen line. It also
 * renders a program as text, so expected and actual lists compare entry by entry. The cases cover
 * the start play word, a common play configuration, syncs by device kind and count, branch and
 * loop bodies, a node with no entry, cancelling, and length limits.
 */
#include "PlannerFixture.hpp"

#include "asm/AsmCommandWords.hpp"
#include "frontend/Resources.hpp"
#include "support/CancelCallback.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"

#include <gtest/gtest.h>

using namespace velora;
using velora::testing::PlannerFixture;

namespace {

class PrefetchPlannerAsmGenerationTest : public PlannerFixture {
protected:
    // A placeholder entry at the given line, carrying the node.
    Asm placeholder(const NodePtr& carried, int line)
    {
        // An entry built from a line alone has no command, so isEmpty is true for it. Both texts
        // and the assertions depend on that to spot placeholders.
        Asm entry(line);
        entry.node = carried;
        // Ties the node to this entry through its asmId. The planner pairs nodes with their
        // placeholders this way. A node whose asmId matches no entry fails, as the message 163
        // test shows.
        carried->asmId = entry.asmId;
        return entry;
    }

    Asm instruction(int line)
    {
        // The current line is set first so that the NOP carries it, which lets tests place
        // ordinary instructions on known lines.
        commands->setCurrentLine(line);
        return commands->NOP();
    }

    static std::vector<std::string> texts(const std::vector<Asm>& program)
    {
        std::vector<std::string> result;
        for (const auto& entry : program) {
            // Placeholders render as a marker because they have no command, and the rest render
            // with toString(false). Comparisons through this helper therefore ignore each entry's
            // node and line, which are checked separately.
            result.push_back(entry.isEmpty() ? "<placeholder>" : entry.command.toString(false));
        }
        return result;
    }

    // Takes the entries by value so that tests can pass braced lists of freshly built commands.
    std::vector<std::string> textsOf(std::vector<Asm> entries) const { return texts(entries); }
};

// A cancel hook whose poll reports a stop once it has been called stopAfter times. It also counts
// its calls in polls so that tests can check how often the planner asked.
class PollCounter : public CancelCallback {
public:
    explicit PollCounter(int stopAfter) : stopAfter(stopAfter) {}
    // Pre-increment makes stopAfter 1 stop at the very first poll.
    bool poll() override { return ++polls >= stopAfter; }
    int stopAfter;
    int polls = 0;
};

}  // namespace

TEST_F(PrefetchPlannerAsmGenerationTest, AProgramWithoutPlaysStartsWithTheNeutralPlayWordAfterItsComments)
{
    auto root = node(eLOAD);
    auto& plan = planner(root);
    Assembler comment(static_cast<int>(Assembler::eCOMMENT));
    comment.comment = "generated";
    // The two comment entries come before the label. The result shows the play word placed after
    // them but ahead of the label.
    const std::vector<Asm> program = {Asm(comment, 0), Asm(comment, 0), commands->label("start"),
                                      placeholder(root, 0), instruction(3), commands->END()};

    const auto result = plan.generateAsmList(program);

    // Exactly one entry is added, the start play word. No play configuration is recorded because
    // nothing plays.
    ASSERT_EQ(result.size(), program.size() + 1);
    EXPECT_EQ(result[2].command.command, words::kCwvf);
    EXPECT_EQ(result[2].command.toString(false), commands->CWVF(0x4FFFC0).command.toString(false));
    EXPECT_EQ(result[3].command.command, Assembler::eLABEL);
    EXPECT_TRUE(result[4].isEmpty());
    EXPECT_EQ(result[4].node, root);
    EXPECT_TRUE(probe(plan).recordedConfigs().empty());
    // The program handed in is left as it was.
    EXPECT_EQ(program.size(), 6u);
}

TEST_F(PrefetchPlannerAsmGenerationTest, ACommonPlayConfigurationIsSetAtTheRootInstead)
{
    struct Case {
        uint32_t trigger;
        std::size_t entries;  // cwvf, or addi, addiu and cwvfr
    };
    for (const Case& c : {Case{0, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.trigger);
        auto root = node(eLOAD);
        root->globalRate = 5;
        auto& plan = planner(root);
        auto common = node(ePLAY);
        common->config.channelMask = 1;
        common->config.rate = -1;  // takes the root's global rate
        common->config.trigger = c.trigger;
        // Marking a common configuration as valid, with its node, makes generation set that
        // configuration at the root's placeholder instead of the neutral word.
        probe(plan).commonConfigValid() = true;
        probe(plan).commonConfigNode() = common;
        // The rate of -1 takes the root's global rate, so the expected word is computed with 5.
        const uint32_t word = common->config.toWord(5);
        const std::vector<Asm> program = {commands->label("start"), placeholder(root, 2), commands->END()};

        const auto result = plan.generateAsmList(program);

        // Trigger 0 yields a single cwvf. Trigger 3 yields a word at or above 0x1000000, which is
        // built in a register by addi and addiu and then written by cwvfr.
        ASSERT_EQ(result.size(), program.size() + c.entries);
        EXPECT_EQ(result[0].command.command, Assembler::eLABEL);
        ASSERT_EQ(probe(plan).recordedConfigs().size(), 1u);
        EXPECT_EQ(probe(plan).recordedConfigs()[0], common->config);
        EXPECT_EQ(probe(plan).commonConfig(), common->config);
        if (c.entries == 1) {
            EXPECT_EQ(texts(result)[1], textsOf({commands->CWVF(word)})[0]);
        } else {
            EXPECT_GE(word, 0x1000000u);
            EXPECT_EQ(result[1].command.command, words::kAddi);
            EXPECT_EQ(result[2].command.command, words::kAddiu);
            EXPECT_EQ(result[3].command.command, words::kCwvfr);
            // cwvfr must read the register that addi wrote.
            EXPECT_EQ(result[3].command.reg1, result[1].command.reg2);
        }
        // Generated entries take the line of the placeholder they precede, 2 here.
        EXPECT_EQ(result[1].line, 2);
    }
}

TEST_F(PrefetchPlannerAsmGenerationTest, SyncNodesByKindAndDeviceCount)
{
    struct Case {
        AwgDeviceType kind;
        int32_t devices;
        int32_t type;
        std::size_t entries;
    };
    const std::vector<Case> cases = {
        {AwgDeviceType::MELKA, 1, eSYNC_BRENLO, 0},
        {AwgDeviceType::VESKA, 1, eSYNC_DASTRO, 0},  {AwgDeviceType::LUNDEA, 2, eSYNC_DASTRO, 0},
        {AwgDeviceType::VESKA, 2, eSYNC_DASTRO, 1},  {AwgDeviceType::MELKA, 1, eAWG_READY, 1},
        {AwgDeviceType::VESKA, 2, eSETVAR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + "/" + std::to_string(c.devices) + "/" +
                     std::to_string(c.type));
        useKind(c.kind, c.devices);
        auto root = node(eLOAD);
        auto sync = node(c.type);
        auto& plan = planner(chain({root, sync}));
        // With a valid common configuration the root gets its cwvf but no start play word, so the
        // sync entries sit right after the root's placeholder.
        probe(plan).commonConfigValid() = true;  // no start play word in the way
        probe(plan).commonConfigNode() = node(ePLAY);
        commands->setCurrentLine(0);
        std::vector<Asm> expected;
        if (c.type == eAWG_READY) {
            expected.push_back(commands->ST(AsmRegister(0), 146));
        } else if (c.type == eSYNC_DASTRO && c.entries == 1) {
            expected.push_back(commands->syncViaUserRegister());
        }
        const std::vector<Asm> program = {placeholder(root, 1), placeholder(sync, 4)};

        const auto result = plan.generateAsmList(program);

        // The root's cwvf, then the sync node's entries before its placeholder.
        ASSERT_EQ(result.size(), 3 + c.entries);
        EXPECT_EQ(result.back().node, sync);
        // Drops the cwvf and the root's placeholder at the front and the sync placeholder at the
        // back, which leaves only the sync node's own entries.
        const std::vector<Asm> generated(result.begin() + 2, result.end() - 1);
        EXPECT_EQ(texts(generated), texts(expected));
        for (const auto& entry : generated) {
            // Each sync entry takes its placeholder's line, 4, not the line the commands were
            // built at.
            EXPECT_EQ(entry.line, 4);
        }
    }
}

TEST_F(PrefetchPlannerAsmGenerationTest, BrenloSyncHandshakesOnMultiDeviceSequencers)
{
    useKind(AwgDeviceType::MELKA, 2);
    for (int32_t device : {0, 1}) {
        config.deviceIndex = device;
        auto root = node(eLOAD);
        auto sync = node(eSYNC_BRENLO);
        auto& plan = planner(chain({root, sync}));
        const std::vector<Asm> program = {placeholder(root, 1), placeholder(sync, 4)};
        const auto result = plan.generateAsmList(program);
        const std::vector<Asm> generated(result.begin() + 2, result.end() - 1);

        // The registers are fresh, a then b; the handshake takes b first.
        const int a = Resources::newRegister() - 2;
        // Only device 0 passes true to the handshake builder, so the two devices get different
        // handshakes.
        const auto expected = commands->userRegisterHandshake(AsmRegister(a + 1), AsmRegister(a), device == 0);
        EXPECT_EQ(texts(generated), texts(expected));
    }
}

TEST_F(PrefetchPlannerAsmGenerationTest, BodiesOfBranchesAndLoopsGoToTheirOwnPlaceholders)
{
    useKind(AwgDeviceType::LUNDEA);
    auto root = node(eLOAD);
    auto branch = node(eBRANCH);
    auto inBranch = node(eAWG_READY);
    // A null branch entry produces nothing in the result, while the second entry's node still gets
    // its store.
    auto emptyEntry = std::shared_ptr<Node>();
    branch->branches = {emptyEntry, inBranch};
    auto loop = node(eLOOP);
    auto inLoop = node(eAWG_READY);
    loop->loop = inLoop;
    auto after = node(eAWG_READY);
    auto& plan = planner(chain({root, branch, loop, after}));
    const std::vector<Asm> program = {placeholder(root, 1),  placeholder(branch, 2), placeholder(inBranch, 3),
                                      placeholder(loop, 4),  placeholder(inLoop, 5),  placeholder(after, 6)};

    const auto result = plan.generateAsmList(program);

    const std::vector<std::string> store = textsOf({commands->ST(AsmRegister(0), 146)});
    // The branch, loop and following node each emit nothing of their own. Each eAWG_READY node,
    // inside a body or after it, gets one store before its own placeholder.
    const std::vector<std::string> expected = {textsOf({commands->CWVF(0x4FFFC0)})[0],
                                               "<placeholder>", "<placeholder>",
                                               store[0], "<placeholder>", "<placeholder>",
                                               store[0], "<placeholder>", store[0], "<placeholder>"};
    EXPECT_EQ(texts(result), expected);
    // Each store carries the line of the placeholder it precedes: 3, 5 and 6.
    EXPECT_EQ(result[3].line, 3);
    EXPECT_EQ(result[6].line, 5);
    EXPECT_EQ(result[8].line, 6);
}

TEST_F(PrefetchPlannerAsmGenerationTest, ANodeWithoutItsEntryFailsWithMessage163)
{
    auto root = node(eLOAD);
    // The node's asmId, -42, matches none of the placeholders, so generation cannot place its
    // entries.
    auto lost = node(eAWG_READY, -42);
    auto& plan = planner(chain({root, lost}));
    const std::vector<Asm> program = {placeholder(root, 1)};
    try {
        plan.generateAsmList(program);
        // Reached only when no exception was thrown.
        FAIL();
    } catch (const VLAWGCompilerException& e) {
        EXPECT_STREQ(e.what(), ErrorMessages::text(163).c_str());
    }
}

TEST_F(PrefetchPlannerAsmGenerationTest, ACancelPollStopsTheChainButKeepsThePlaceholders)
{
    useKind(AwgDeviceType::LUNDEA);
    // A limit of 1 stops at the first poll, which comes after the root has been generated.
    auto hook = std::make_shared<PollCounter>(1);
    cancel = hook;
    auto root = node(eLOAD);
    auto first = node(eAWG_READY);
    auto second = node(eAWG_READY);
    auto& plan = planner(chain({root, first, second}));
    const std::vector<Asm> program = {placeholder(root, 1), placeholder(first, 2), placeholder(second, 3)};

    const auto result = plan.generateAsmList(program);

    // The root is generated (a cwvf), then the poll stops the chain.
    EXPECT_EQ(texts(result), (std::vector<std::string>{textsOf({commands->CWVF(0x4FFFC0)})[0], "<placeholder>",
                                                        "<placeholder>", "<placeholder>"}));
    // The planner polled once and stopped; it did not keep polling after the stop.
    EXPECT_EQ(hook->polls, 1);
}

TEST_F(PrefetchPlannerAsmGenerationTest, PrefetchLengthLimits)
{
    struct Case {
        AwgDeviceType kind;
        bool fifo;
        uint32_t bytes;
        uint32_t limited;
    };
    const std::vector<Case> cases = {
        {AwgDeviceType::MELKA, false, 0x200000, 0xFFFFF},   // cache mode: the instruction's limit
        {AwgDeviceType::LUNDEA, false, 5000, 5000},
        {AwgDeviceType::VESKA, true, 100, 4096},            // FIFO: whole pages
        {AwgDeviceType::VESKA, true, 9000, 8192},
        {AwgDeviceType::VESKA, true, 0, 0},
        {AwgDeviceType::VESKA, false, 20000, 16384},        // preload without FIFO
        {AwgDeviceType::LUNDEB, false, 500000, 425984},
        {AwgDeviceType::LUNDEC_SG, false, 4000, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        useKind(c.kind);
        // FIFO mode is set before each planner is built so that every case's planner sees its own
        // mode.
        config.fifoPlayMode = c.fifo;
        // With FIFO on VESKA, 100 bytes become 4096 and 9000 become 8192, while 0 stays 0.
        EXPECT_EQ(planner(node(eLOAD)).limitPrefetchLength(c.bytes), c.limited);
    }
}
