/*
 * Tests that a list of Asm entries written by asmListToText reads back through asmListFromText
 * with the same entries, line numbers, identities and node graph. In the text, labels stand bare,
 * instructions are tab-indented, and comments and prints are written but take no id. An entry
 * holding a node is written as "placeholder # " followed by the node's JSON. Each test resets both
 * id counters, and reread resets them again so that reading numbers entries from zero. Later tests
 * cover malformed text, owning links that form a cycle, node type names and printAsmList.
 */
#include "AsmListFixture.hpp"

#include "asm/AsmListText.hpp"
#include "asm/Node.hpp"
#include "asm/NodeJson.hpp"
#include "asm/NodeType.hpp"
#include "support/Exception.hpp"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <sstream>

using namespace velora;

namespace {

// Register constants for building Assembler commands by hand rather than parsing them.
const AsmRegister R0{0};
const AsmRegister R1{1};

// Parses the text as a one-statement list, then gives the entry the id drawn here and puts the
// counter just past it, so each call uses exactly one id whatever the parse did to the counter. In
// the first test the label holds id 0, so the addi gets 1 and the counter moves to 2.
Asm instruction(const char* mnemonicText)
{
    // One statement read from text, with the numbering left as it was.
    const int32_t next = Asm::drawId();
    std::vector<Asm> read = asmListFromText(mnemonicText);
    Asm entry = read.at(0);
    entry.asmId = next;
    Asm::resetIdCounter(next + 1);
    return entry;
}

// Draws the next asm id and stamps it on the node, so the node's asmId names the entry that holds
// it; the writer looks entries up by that id and throws when it names no entry.
Asm placeholder(const std::shared_ptr<Node>& node)
{
    Asm entry(0);
    node->asmId = entry.asmId;
    entry.node = node;
    return entry;
}

// Expected JSON for a default play node at asm id 2. In the first test the label drew 0 and the
// addi 1, so the placeholder drew 2. Links of -1 mean none, and channelMask 4294967295 has all 32
// bits set.
const char* kFreshPlayNode =
    R"({"nodeId":0,"asmId":2,"wavesPerDev":[""],"deviceIndex":-1,"type":"play","length":0,)"
    R"("lengthReg":-1,"indexOffsetReg":-1,"tableIndex":-1,"play":[],"next":-1,"branches":[],)"
    R"("loop":-1,"parent":-1,"globalRate":-1,"defaultPrecompFlags":0,)"
    R"("loopBodyRunsAtLeastOnce":false,"branchMaySkipAllBodies":false,"trig":0,)"
    R"("config":{"channelMask":4294967295,"rate":0,"suppress":0,"is4Channel":false,"markerBits":0,)"
    R"("trigger":0,"precompFlags":0,"now":false,"hold":false,"dummy":false},)"
    R"("currentCwvf":{"channelMask":4294967295,"rate":0,"suppress":0,"is4Channel":false,)"
    R"("markerBits":0,"trigger":0,"precompFlags":0,"now":false,"hold":false,"dummy":false}})";

class AsmListTextTest : public ::testing::Test {
protected:
    // Starts every test's ids at zero, since expected JSON such as kFreshPlayNode embeds drawn
    // ids.
    void SetUp() override
    {
        Asm::resetIdCounter(0);
        Node::resetIdCounter(0);
    }

    // What the compile pipeline does when it re-reads the list.
    static std::vector<Asm> reread(const std::string& text)
    {
        // Text is written after the writer's entries drew their ids; without this reset the read
        // entries would be numbered on from those instead of from zero.
        Asm::resetIdCounter(0);
        Node::resetIdCounter(0);
        return asmListFromText(text);
    }
};

}  // namespace

TEST_F(AsmListTextTest, OneLinePerEntryWithPlaceholdersAsJson)
{
    // A label prints bare as "L:", instructions after a tab, a set disableOpt as a trailing "
    // #disableOpt", and the node-carrying entry as one placeholder line.
    Assembler label(Assembler::eLABEL);
    label.label = "L";
    std::vector<Asm> program{Asm(label, 1)};
    program.push_back(instruction("addi R1, R0, 5"));
    program.back().disableOpt = true;
    program.push_back(placeholder(std::make_shared<Node>(ePLAY, 0, 1)));
    program.push_back(instruction("brz R1, L"));
    program.push_back(instruction("end"));
    program.push_back(Asm(4));  // an empty entry without a node writes nothing

    EXPECT_EQ(asmListToText(program), std::string("L:\n\taddi R1, R0, 5 #disableOpt\nplaceholder # ") +
                                          kFreshPlayNode + "\n\tbrz R1, L\n\tend\n");
}

TEST_F(AsmListTextTest, CommentsAndPrintsAreWrittenButNotNumbered)
{
    Assembler comment(Assembler::eCOMMENT);
    comment.comment = "hello";
    Assembler print(Assembler::eMSG);
    print.values.emplace_back("note");
    std::vector<Asm> program{Asm(comment, 0), Asm(print, 0)};
    program.push_back(placeholder(std::make_shared<Node>(eLOAD, 0, 1)));

    const std::string text = asmListToText(program);
    // A comment is written after a tab and 24 spaces of padding as "// hello", and a print as
    // "msg" with its operand.
    EXPECT_EQ(text.substr(0, text.find("placeholder")),
              "\t                        // hello\n\tmsg note\n");
    // The placeholder's node holds asmId 0, so building the comment and print entries drew no ids.
    EXPECT_NE(text.find(R"("asmId":0)"), std::string::npos);

    const std::vector<Asm> read = reread(text);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].command.comment, " hello");  // the blank after "//" comes along
    EXPECT_EQ(read[0].asmId, -1);
    // A comment read back comes marked to stay out of optimisation.
    EXPECT_TRUE(read[0].disableOpt);
    EXPECT_EQ(read[1].command.values.at(0), AsmValue("note"));
    EXPECT_EQ(read[1].asmId, -1);
    // The print before it does not shift the placeholder's identity.
    EXPECT_EQ(read[2].asmId, 0);
    EXPECT_EQ(read[2].node->asmId, 0);
}

TEST_F(AsmListTextTest, ReadingBackRebuildsEntriesNodesAndLinks)
{
    auto load = std::make_shared<Node>(eLOAD, 0, 1);
    auto branch = std::make_shared<Node>(eBRANCH, 0, 1);
    auto first = std::make_shared<Node>(ePLAY, 0, 1);
    auto second = std::make_shared<Node>(ePLAY, 0, 1);
    load->next = branch;
    branch->parent = load;
    // The null middle slot checks that an empty branch body survives the round trip as null rather
    // than being dropped.
    branch->branches = {first, nullptr, second};
    first->parent = branch;
    second->parent = branch;
    first->play = {second};
    first->setWaves({std::string("w1")}, 0);
    first->config.rate = -1;
    first->indexOffsetReg = AsmRegister(3);

    std::vector<Asm> program;
    program.push_back(placeholder(load));
    Assembler label(Assembler::eLABEL);
    label.label = "L";
    program.emplace_back(label, 0);
    program.push_back(instruction("nop"));
    program.push_back(placeholder(branch));
    program.push_back(placeholder(first));
    program.push_back(instruction("wvfs 1, R2, 5"));
    program.push_back(placeholder(second));
    const std::string text = asmListToText(program);

    const std::vector<Asm> read = reread(text);
    ASSERT_EQ(read.size(), 7u);
    // After reading, every entry's line and asmId equal its index, labels and instructions
    // included, because reread restarted both counters.
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].line, static_cast<int32_t>(i));
        EXPECT_EQ(read[i].asmId, static_cast<int32_t>(i));
    }
    // The listing skips placeholder entries, so only the label and the two instructions show.
    EXPECT_EQ(fixture::listing(read), "L:\nnop\nwvfs 1, R2, 5\n");
    const auto& readLoad = read[0].node;
    const auto& readBranch = read[3].node;
    const auto& readFirst = read[4].node;
    const auto& readSecond = read[6].node;
    // Links come back as pointers between the newly read nodes, not to the originals.
    EXPECT_EQ(readLoad->next, readBranch);
    EXPECT_EQ(readBranch->parent.lock(), readLoad);
    EXPECT_EQ(readBranch->branches, (std::vector<std::shared_ptr<Node>>{readFirst, nullptr, readSecond}));
    EXPECT_EQ(readFirst->play.at(0).lock(), readSecond);
    EXPECT_EQ(readFirst->getWave(), "w1");
    EXPECT_EQ(readFirst->config.rate, -1);
    EXPECT_EQ(readFirst->indexOffsetReg, AsmRegister(3));
    EXPECT_EQ(readSecond->asmId, read[6].asmId);
    // The node id is taken from the JSON, not drawn afresh.
    EXPECT_EQ(readSecond->nodeId, second->nodeId);

    // Writing the rebuilt list gives the same text again.
    EXPECT_EQ(asmListToText(read), text);
}

TEST_F(AsmListTextTest, ALabelBeforeAnInstructionBecomesAnEntryOfItsOwn)
{
    const std::vector<Asm> read = reread("L: nop\n");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(fixture::listing(read), "L:\nnop\n");
    EXPECT_EQ(read[0].line, 0);
    EXPECT_EQ(read[1].line, 1);
    EXPECT_EQ(read[1].asmId, 1);
}

TEST_F(AsmListTextTest, ReadBackNumbersAreSignedAndRegistersFollowTheLayout)
{
    std::vector<Asm> program;
    // The command is built by code number with an unsigned operand, which the writer prints as
    // plain 5.
    Assembler addiu(0x50000000);
    addiu.reg2 = R1;
    addiu.reg1 = R0;
    addiu.values.emplace_back(uint32_t{5});
    program.emplace_back(addiu, 0);
    const std::vector<Asm> read = reread(asmListToText(program) + "\taddr R3, R4\n\tst R2, 7\n");
    // Numbers read back are signed, so the uint32_t 5 written out returns as int32_t 5.
    EXPECT_EQ(read[0].command.values.at(0), AsmValue(int32_t{5}));
    EXPECT_EQ(read[0].command.reg2, R1);
    EXPECT_EQ(read[0].command.reg1, R0);
    // In addr the first register lands in reg3 and the second in reg1; st's single register goes
    // to reg1 and leaves reg2 invalid.
    EXPECT_EQ(read[1].command.reg3, AsmRegister(3));
    EXPECT_EQ(read[1].command.reg1, AsmRegister(4));
    EXPECT_EQ(read[2].command.reg1, AsmRegister(2));
    EXPECT_FALSE(read[2].command.reg2.isValid());
}

TEST_F(AsmListTextTest, ADeadParentIsWrittenAsNone)
{
    auto child = std::make_shared<Node>(ePLAY, 0, 1);
    {
        // The parent dies at the end of this block, so the child's weak link has expired by the
        // time it is written.
        auto parent = std::make_shared<Node>(eLOAD, 0, 1);
        child->parent = parent;
    }
    const std::vector<Asm> program{placeholder(child)};
    EXPECT_NE(asmListToText(program).find(R"("parent":-1)"), std::string::npos);
}

TEST_F(AsmListTextTest, BadTextFails)
{
    // A '#' inside the JSON splits the placeholder line.
    auto node = std::make_shared<Node>(ePLAY, 0, 1);
    // The wave name puts a second '#' on the placeholder line, which the reader refuses, printing
    // its reason to stdout before throwing.
    node->setWaves({std::string("wave#1")}, 0);
    const std::string withHash = asmListToText({placeholder(node)});
    testing::internal::CaptureStdout();
    EXPECT_THROW(reread(withHash), VLAWGCompilerException);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("line needs to contain exactly one '#' character"),
              std::string::npos);

    const std::string good = asmListToText({placeholder(std::make_shared<Node>(ePLAY, 0, 1))});
    // Edits the first match in the good text, so each check below breaks one thing at a time.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Cut-off JSON, a missing field, a fractional rate and a negative unsigned value each fail to
    // read.
    EXPECT_ANY_THROW(reread("placeholder # {\"nodeId\":\n"));
    EXPECT_ANY_THROW(reread(replaced(R"("trig":0,)", "")));
    EXPECT_ANY_THROW(reread(replaced(R"("rate":0)", R"("rate":0.5)")));
    EXPECT_ANY_THROW(reread(replaced(R"("defaultPrecompFlags":0)", R"("defaultPrecompFlags":-1)")));
    // An unknown type name fails in the name lookup with out_of_range.
    EXPECT_THROW(reread(replaced(R"("type":"play")", R"("type":"unknown")")), std::out_of_range);

    // Unsigned values also come as exact doubles and are cut to 32 bits.
    const std::vector<Asm> read = reread(replaced(R"("defaultPrecompFlags":0)", R"("defaultPrecompFlags":3.0)"));
    EXPECT_EQ(read[0].node->defaultPrecompFlags, 3u);
    // 4294967301 is 2^32 + 5, and keeping the low 32 bits leaves 5.
    const std::vector<Asm> wide = reread(replaced(R"("suppress":0)", R"("suppress":4294967301)"));
    EXPECT_EQ(wide[0].node->config.suppress, 5u);
}

// Comments carry source lines, which may hold any bytes, "placeholder #"
// among them: the written list must still read back with the same entries.
TEST_F(AsmListTextTest, CommentsThatLookLikePlaceholdersReadBackAsComments)
{
    Assembler comment(Assembler::eCOMMENT);
    // Eighteen bytes, counting the NUL and the 0xff byte that follow the placeholder-like text.
    comment.comment = std::string("placeholder # {}\0\xff", 18);
    std::vector<Asm> program{Asm(comment, 0)};
    program.push_back(instruction("nop"));
    program.back().command.comment = "3: var placeholder # 1; /* */";
    program.push_back(instruction("end"));

    const std::vector<Asm> read = reread(asmListToText(program));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].command.command, Assembler::eCOMMENT);
    // The reader keeps the blank after "//", so the comment gains one leading space.
    EXPECT_EQ(read[0].command.comment, " " + comment.comment.str());
    EXPECT_EQ(read[1].command.comment, " 3: var placeholder # 1; /* */");
    EXPECT_EQ(fixture::listing(read[1]) + fixture::listing(read[2]), "nop\nend\n");
    for (const Asm& entry : read) {
        // None of the comments, however placeholder-like, is read as a node entry.
        EXPECT_FALSE(entry.node);
    }

    // A comment does not swallow the flag that keeps an entry out of
    // optimisation.
    program[1].disableOpt = true;
    const std::vector<Asm> flagged = reread(asmListToText(program));
    EXPECT_TRUE(flagged.at(1).disableOpt);
    EXPECT_EQ(flagged.at(1).command.comment, " 3: var placeholder # 1; /* */");
    EXPECT_FALSE(flagged.at(2).disableOpt);

    // Text whose comment the scanner never saw, behind a NUL byte: the
    // comment is kept, and so must read back once written.
    const std::vector<Asm> hidden = reread(std::string("\tnop\0 // placeholder # x", 24));
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0].command.comment, " placeholder # x");
    EXPECT_EQ(reread(asmListToText(hidden)).size(), 1u);
}

// A print's operand comes back as its text; a register number too large for
// 32 bits must not come back as "R-1", which does not read as one operand.
TEST_F(AsmListTextTest, APrintOfAnOversizedRegisterReadsBack)
{
    // Forty eights overflow 32 bits, and the register number saturates to 4294967295 instead of
    // wrapping to -1.
    const std::vector<Asm> read = reread(std::string("\tmsg R") + std::string(40, '8') + ", e\n");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].command.values.at(0), AsmValue("R4294967295"));
    const std::vector<Asm> again = reread(asmListToText(read));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].command.values.at(0), AsmValue("R4294967295"));
}

TEST_F(AsmListTextTest, APlaceholderWhoseNodeNamesAnotherEntryCannotBeWritten)
{
    // The node is built with a different identity from the entry that holds it, so the writer
    // finds no entry for it and throws out_of_range.
    auto node = std::make_shared<Node>(ePLAY, 12345, 1);
    Asm entry(0);
    entry.node = node;
    EXPECT_THROW(asmListToText({entry}), std::out_of_range);
}

// Text read back need not come from this system: owning links in a cycle
// are refused, and undone when a later node fails, so that the nodes are
// freed (the sanitizer build reports them otherwise).
TEST_F(AsmListTextTest, NodesOwningEachOtherInACycleAreRefused)
{
    // Copies the fresh node's JSON, sets nodeId and asmId both to id by replacing the first 20
    // characters of that span, then applies one more edit.
    const auto node = [](int id, const std::string& from, const std::string& to) {
        std::string json = kFreshPlayNode;
        json.replace(json.find(R"("nodeId":0,"asmId":2)"), 20,
                     R"("nodeId":)" + std::to_string(id) + R"(,"asmId":)" + std::to_string(id));
        json.replace(json.find(from), from.size(), to);
        return "placeholder # " + json + "\n";
    };
    // Node 0's next owns node 1 and node 1's loop owns node 0, a cycle of owning links.
    const std::string cycle = node(0, R"("next":-1)", R"("next":1)") + node(1, R"("loop":-1)", R"("loop":0)");
    EXPECT_THROW(reread(cycle), std::invalid_argument);
    // A third node with a malformed play field fails after the cycle was read; that failure must
    // undo the links so the nodes are freed.
    EXPECT_THROW(reread(cycle + node(2, R"("play":[])", R"("play":"x")")), std::exception);
    // The same chain without the loop back reads as two entries.
    EXPECT_EQ(reread(node(0, R"("next":-1)", R"("next":1)") + node(1, R"("loop":-1)", R"("loop":-1)")).size(), 2u);
}

TEST_F(AsmListTextTest, LinksToMissingNodesAreReportedAndLeftEmpty)
{
    const NodeTable nodes;
    testing::internal::CaptureStdout();
    // A missing id prints a message and yields an empty link, while -1 yields one silently.
    EXPECT_FALSE(resolveNodeId(boost::json::value(7), nodes));
    EXPECT_FALSE(resolveNodeId(boost::json::value(-1), nodes));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "attempting to install ptr to  node 7 which is not present.\n");
    // An id that is not a number is an error, not a missing node.
    EXPECT_ANY_THROW(resolveNodeId(boost::json::value("7"), nodes));
}

TEST(NodeTypeNames, EveryKindHasItsNameAndOthersAreUnknown)
{
    const std::pair<int32_t, const char*> names[] = {
        {1, "load"},       {2, "play"},           {4, "branch"},      {8, "loop"},
        {16, "setvar"},    {32, "rate"},          {64, "lock"},       {128, "unlock"},
        {256, "sync_brenlo"}, {512, "table"},     {2048, "dummyplay"}, {4096, "setprecomp"},
        {8192, "sync_dastro"}, {16384, "plainload"}, {32768, "awg_ready"},
    };
    for (const auto& [type, name] : names) {
        EXPECT_EQ(nodeTypeName(type), name);
        EXPECT_EQ(nodeTypeFromName(name), type);
    }
    // 1024 and other values outside the table map to "unknown", and "unknown" has no reverse
    // lookup.
    for (int32_t other : {0, 3, 1024, 65536, -1}) {
        EXPECT_EQ(nodeTypeName(other), "unknown");
    }
    EXPECT_THROW(nodeTypeFromName("unknown"), std::out_of_range);
}

TEST(PrintAsmList, LineAndIdentityThenTheText)
{
    // The counter starts at 5, so the addi entry gets id 5 and Asm(12) gets 6.
    Asm::resetIdCounter(5);
    Assembler addi(0x40000000);
    addi.reg2 = R1;
    addi.reg1 = R0;
    addi.values.emplace_back(int32_t{5});
    addi.comment = "x";
    const std::vector<Asm> program{Asm(addi, 3), Asm(12)};
    std::ostringstream out;
    printAsmList(program, out);
    // Each line shows its line number and id, each padded to three characters, then the text. The
    // comment is padded to a column, and an entry without a command prints nothing after the
    // colon.
    EXPECT_EQ(out.str(), "  3 (  5): \taddi R1, R0, 5          // x\n 12 (  6): \n");
}
