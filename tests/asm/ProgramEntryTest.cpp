/*
 * Checks the value types beneath assembler entries. It covers AsmRegister equality, where any
 * negative number means absent; AsmValue's alternative-first comparison and its integer and text
 * forms; Asm and Assembler defaults and identity numbering; PlayConfig packing into the play word;
 * and Node defaults, wave lookup and identity numbering. Asm and Node draw identities from
 * counters that persist across tests. For that reason the identity tests either reset the Asm
 * counter first or compare consecutive values.
 */
#include "asm/Asm.hpp"
#include "asm/AsmValue.hpp"
#include "asm/Node.hpp"
#include "frontend/AsmRegister.hpp"

#include <gtest/gtest.h>

using namespace velora;

// Any negative number makes a register absent, and all absent registers compare equal. Register 0
// is valid and distinct from absent.
TEST(AsmRegister, AbsentRegistersAreEqualWhateverTheirNumbers)
{
    EXPECT_EQ(AsmRegister(-1), AsmRegister(-7));
    EXPECT_EQ(AsmRegister(), AsmRegister(-1));
    EXPECT_FALSE(AsmRegister(0) == AsmRegister(-1));
    EXPECT_TRUE(AsmRegister(0).isValid());
    EXPECT_EQ(AsmRegister(3), AsmRegister(3));
    EXPECT_FALSE(AsmRegister(3) == AsmRegister(4));
}

// A uint32_t 0 and an int32_t 0 differ because the held alternative is compared before the value.
// Strings compare at full length, so an embedded zero byte makes them unequal.
TEST(AsmValue, EqualityComparesTheAlternativeFirst)
{
    EXPECT_FALSE(AsmValue(uint32_t{0}) == AsmValue(int32_t{0}));
    EXPECT_EQ(AsmValue(int32_t{5}), AsmValue(int32_t{5}));
    // A character literal builds the same string alternative as std::string.
    EXPECT_EQ(AsmValue(std::string("a")), AsmValue("a"));
    EXPECT_FALSE(AsmValue(std::string("a")) == AsmValue(std::string("a\0", 2)));
}

// asInt reinterprets the unsigned bits as signed, so 0xFFFFFFFF reads as -1, the same result any
// text value gives; -1 alone cannot tell the two apart.
TEST(AsmValue, AsIntReinterpretsUnsignedAndGivesMinusOneForText)
{
    EXPECT_EQ(AsmValue("label").asInt(), -1);
    EXPECT_EQ(AsmValue(uint32_t{0xFFFFFFFF}).asInt(), -1);
    EXPECT_EQ(AsmValue(uint32_t{0x80000000}).asInt(), INT32_MIN);
    EXPECT_EQ(AsmValue(int32_t{-12}).asInt(), -12);
}

// Each alternative prints in its own type, so the unsigned maximum stays 4294967295 rather than
// -1.
TEST(AsmValue, TextForm)
{
    EXPECT_EQ(AsmValue(uint32_t{4294967295u}).toString(), "4294967295");
    EXPECT_EQ(AsmValue(int32_t{-3}).toString(), "-3");
    EXPECT_EQ(AsmValue("hello world").toString(), "hello world");
}

// Commands 3, 4 and 5 set disableOpt. Other commands do not, including an instruction word such as
// addi's 0x40000000.
TEST(Asm, OnlyMsgCommentAndErrAreKeptFromOptimisation)
{
    for (int command : {3, 4, 5}) {
        EXPECT_TRUE(Asm(Assembler(command), 7).disableOpt) << command;
    }
    for (int command : {0, 1, 2, 0x40000000}) {
        EXPECT_FALSE(Asm(Assembler(command), 7).disableOpt) << command;
    }
    // The line-only constructor builds an empty entry: command 0xFFFFFFFF, no node, and the given
    // line kept.
    const Asm empty(7);
    EXPECT_FALSE(empty.disableOpt);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.command.command, 0xFFFFFFFFu);
    EXPECT_EQ(empty.line, 7);
    EXPECT_EQ(empty.node, nullptr);
}

TEST(Asm, NewCommandHasNoOperands)
{
    // A new Assembler holds only its command: no values, all three registers absent, and no label
    // or comment.
    const Assembler a(2);
    EXPECT_EQ(a.command, 2u);
    EXPECT_TRUE(a.leadingValues.empty());
    EXPECT_TRUE(a.values.empty());
    EXPECT_FALSE(a.reg1.isValid());
    EXPECT_FALSE(a.reg2.isValid());
    EXPECT_FALSE(a.reg3.isValid());
    EXPECT_TRUE(a.label.empty());
    EXPECT_TRUE(a.comment.empty());
}

TEST(Asm, IdentitiesAreConsecutiveAndCopiesKeepThemAndTheirNode)
{
    // Resets the shared counter so the next two entries take 0 and 1, whichever constructor makes
    // them.
    Asm::resetIdCounter();
    Asm first(Assembler(1), 1);
    const Asm second(3);
    EXPECT_EQ(first.asmId, 0);
    EXPECT_EQ(second.asmId, 1);

    first.node = std::make_shared<Node>(NodeType::ePLAY, first.asmId, 1);
    // A copy keeps the source's asmId and shares its Node pointer. The next constructed Asm still
    // gets 2, so copying does not advance the counter.
    const Asm copy = first;
    EXPECT_EQ(copy.asmId, first.asmId);
    EXPECT_EQ(copy.node.get(), first.node.get());
    EXPECT_EQ(Asm(1).asmId, 2);
}

TEST(PlayConfig, PacksThePlayWord)
{
    struct Case {
        const char* name;
        PlayConfig config;
        int32_t fallback;
        uint32_t word;
    };
    // Returns a default PlayConfig changed by the given lambda, so each case states only the
    // fields it alters.
    auto with = [](auto change) {
        PlayConfig c;
        change(c);
        return c;
    };
    // toWord packs the rate at bit 2, cut to four bits: rate 20 (0b10100) packs as 4. When the
    // rate is -1, the fallback is packed instead; when both are -1, bit 22 is set in place of a
    // rate. Suppress is cut to 14 bits at bit 6, so 0x7FFF packs as 0x3FFF.
    const Case cases[] = {
        {"new node", PlayConfig{}, 0, 3},
        {"hold", with([](PlayConfig& c) { c.hold = true; c.suppress = 5; c.channelMask = 2; }), 0,
         0x809F01},
        {"fallback rate",
         with([](PlayConfig& c) { c.rate = -1; c.channelMask = 0; }), 3, 3u << 2},
        {"no rate at all", with([](PlayConfig& c) { c.rate = -1; c.channelMask = 0; }), -1,
         1u << 22},
        {"rate too wide", with([](PlayConfig& c) { c.rate = 20; c.channelMask = 0; }), 0, 4u << 2},
        {"four channels", with([](PlayConfig& c) { c.is4Channel = true; c.channelMask = 3; }), 0,
         3u | (3u << 20)},
        {"four-channel dummy",
         with([](PlayConfig& c) { c.is4Channel = true; c.channelMask = 3; c.dummy = true; }), 0,
         1u | (3u << 20) | (1u << 23)},
        {"upper fields",
         with([](PlayConfig& c) {
             c.channelMask = 0;
             c.markerBits = 0x1F;
             c.trigger = 2;
             c.precompFlags = 7;
             c.now = true;
         }),
         0, (0xFu << 24) | (2u << 28) | (3u << 30)},
        {"suppress field", with([](PlayConfig& c) { c.channelMask = 1; c.suppress = 0x7FFF; }), 0,
         1u | (0x3FFFu << 6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.config.toWord(c.fallback), c.word) << c.name;
    }
}

// The node is made with make_shared, which is why shared_from_this gives the same pointer back.
TEST(Node, NewNodeDefaults)
{
    const auto node = std::make_shared<Node>(NodeType::eLOAD, 42, 2);
    EXPECT_EQ(node->asmId, 42);
    EXPECT_EQ(node->type, NodeType::eLOAD);
    ASSERT_EQ(node->wavesPerDev.size(), 2u);
    EXPECT_FALSE(node->wavesPerDev[0].has_value());
    EXPECT_EQ(node->deviceIndex, -1);
    EXPECT_EQ(node->config.channelMask, 0xFFFFFFFFu);
    EXPECT_EQ(node->currentCwvf, node->config);
    EXPECT_FALSE(node->indexOffsetReg.isValid());
    EXPECT_EQ(node->tableIndex, -1);
    EXPECT_EQ(node->globalRate, -1);
    EXPECT_EQ(node->shared_from_this(), node);
    // A negative device count throws length_error instead of building a node.
    EXPECT_THROW(Node(NodeType::eLOAD, 0, -1), std::length_error);
}

// getWave reads the slot at deviceIndex. setWave fills slot 1 but leaves deviceIndex at -1, so
// nothing is read.
TEST(Node, WavesAreReadThroughTheDeviceIndex)
{
    Node node(NodeType::ePLAY, 0, 3);
    node.setWave("w1", 1);
    EXPECT_FALSE(node.getWave().has_value());  // deviceIndex -1 hides the slots

    // After setWaves with 2, getWave reads slot 2's "b". Setting deviceIndex to 0 then reads the
    // empty first slot.
    node.setWaves({std::nullopt, std::string("a"), std::string("b")}, 2);
    EXPECT_EQ(node.getWave(), "b");
    node.deviceIndex = 0;
    EXPECT_FALSE(node.getWave().has_value());
}

// Each ordinarily constructed Node draws the next nodeId from a shared counter.
TEST(Node, IdentitiesAreConsecutiveAndTheMemberwiseConstructorDrawsNone)
{
    const Node a(NodeType::ePLAY, 0, 0);
    const Node b(NodeType::ePLAY, 0, 0);
    EXPECT_EQ(b.nodeId, a.nodeId + 1);

    const auto next = std::make_shared<Node>(NodeType::eRATE, 9, 0);
    // The memberwise constructor takes nodeId 77 as given and draws none, so the node made
    // afterwards follows next directly. Of the members passed, only nodeId, the single wave,
    // indexOffsetReg, next and trig are checked.
    const Node copy(77, 5, {std::string("w")}, 0, NodeType::eTABLE, PlayConfig{}, PlayConfig{},
                    AsmRegister(4), 128, AsmRegister(-1), 3, next, {}, nullptr, {}, 2, 1, true,
                    false, 6);
    EXPECT_EQ(copy.nodeId, 77);
    EXPECT_EQ(copy.next, next);
    EXPECT_EQ(copy.getWave(), "w");
    EXPECT_EQ(copy.indexOffsetReg, AsmRegister(4));
    EXPECT_EQ(copy.trig, 6);
    EXPECT_EQ(Node(NodeType::ePLAY, 0, 0).nodeId, next->nodeId + 1);
}
