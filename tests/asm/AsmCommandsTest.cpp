/*
 * Tests AsmCommands, which builds assembler entries and compiler placeholder nodes for a device
 * kind. The fixture wires a wavetable and a warning callback into the builder, so tests can check
 * emitted text, entry fields, node contents and collected warnings. Listings are compared as text
 * through the shared listing helper, and refusals as ResourcesException messages. One derived
 * fixture switches to the MELKA kind to show the Brenlo-generation differences.
 */
#include "AsmListFixture.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/Value.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableFront.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace velora;
using fixture::listing;

namespace {

const AsmRegister R0{0};
const AsmRegister R1{1};
const AsmRegister R2{2};
const AsmRegister R3{3};
const AsmRegister none{-1};

class Builders : public ::testing::Test {
protected:
    // Members initialise in declaration order, so constants and wavetable exist before commands is
    // built from them. warnings is also constructed before commands, whose callback pushes into it
    // through this.
    explicit Builders(AwgDeviceType kind = AwgDeviceType::VESKA)
        : constants(getDeviceConstants(kind)),
          wavetable(std::make_shared<WavetableFront>(constants, 0, 0, boost::filesystem::path())),
          commands(configFor(kind), wavetable, [this](const std::string& w) { warnings.push_back(w); })
    {
    }

    // Grouping 2 matches the two wave slots per node that the placeholder tests expect.
    static AWGCompilerConfig configFor(AwgDeviceType kind)
    {
        AWGCompilerConfig config;
        config.deviceType = kind;
        config.channelGrouping = 2;
        return config;
    }

    // A generated wave of `channels` channels whose channels use these marker bits.
    std::shared_ptr<WaveformFront> wave(std::vector<uint8_t> markerBits)
    {
        const std::size_t channels = markerBits.size();
        // Each channel gets 32 zero samples and zero markers. The marker-bit vector decides how
        // many channels the wave has.
        Signal signal(std::vector<double>(32 * channels, 0.0), std::vector<uint8_t>(32 * channels, 0),
                      std::move(markerBits));
        return wavetable->addGeneratedWaveform(std::move(signal), "ones", {Value(int32_t{32})});
    }

    DeviceConstants constants;
    std::shared_ptr<WavetableFront> wavetable;
    std::vector<std::string> warnings;
    AsmCommands commands;
};

class BrenloBuilders : public Builders {
protected:
    // MELKA selects the generation without marker bits, where branches keep brz R0 and triggered
    // inputs read address 96.
    BrenloBuilders() : Builders(AwgDeviceType::MELKA) {}
};

// Returns the exception message, or "no error", so refusal tables compare strings.
std::string failure(const std::function<void()>& build)
{
    try {
        build();
    } catch (const ResourcesException& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST_F(Builders, ImmediatesTooWideForOneInstructionAreSplit)
{
    struct Case {
        std::function<std::vector<Asm>(AsmCommands&)> build;
        const char* text;
    };
    // Plain addi takes -524287 to 524286. Outside that range the value is split into a low 12-bit
    // addi and an upper 20-bit addiu. For example, 524287 = 127*4096 + 4095, and -524288 gives
    // addiu 1048448 (0xFFF80), whose shift by 12 is 0xFFF80000. Logic immediates that do not fit
    // are first built in the destination from R0 and then combined with the register form. For
    // example, 600000 = 146*4096 + 1984. addi32 always emits both halves, even for 5.
    const Case cases[] = {
        {[](auto& c) { return c.ADDI(R1, R2, 524286); }, "addi R1, R2, 524286\n"},
        {[](auto& c) { return c.ADDI(R1, R2, -524287); }, "addi R1, R2, -524287\n"},
        {[](auto& c) { return c.ADDI(R1, R2, 524287); }, "addi R1, R2, 4095\naddiu R1, R1, 127\n"},
        {[](auto& c) { return c.ADDI(R1, R2, -524288); }, "addi R1, R2, 0\naddiu R1, R1, 1048448\n"},
        {[](auto& c) { return c.ADDI(R1, R2, AsmValue(uint32_t{0xFFFFFFFF})); }, "addi R1, R2, -1\n"},
        {[](auto& c) { return c.ANDI(R1, R2, 4096); }, "andi R1, R2, 4096\n"},
        {[](auto& c) { return c.ANDI(R1, R2, 0x100000); },
         "addi R1, R0, 0\naddiu R1, R1, 256\nandr R1, R2\n"},
        {[](auto& c) { return c.ANDI(R1, R2, 600000); },
         "addi R1, R0, 1984\naddiu R1, R1, 146\nandr R1, R2\n"},
        {[](auto& c) { return c.ORI(R1, R2, Value(int32_t{600000})); },
         "addi R1, R0, 1984\naddiu R1, R1, 146\norr R1, R2\n"},
        {[](auto& c) { return c.XNORI(R1, R2, AsmValue(int32_t{600000})); },
         "addi R1, R0, 1984\naddiu R1, R1, 146\nxnorr R1, R2\n"},
        {[](auto& c) { return c.addi32(R1, R2, AsmValue(int32_t{5})); }, "addi R1, R2, 5\naddiu R1, R1, 0\n"},
        {[](auto& c) { return c.addi32(R1, R2, AsmValue(int32_t{-1})); },
         "addi R1, R2, 4095\naddiu R1, R1, 1048575\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(listing(c.build(commands)), c.text);
    }
}

TEST_F(Builders, SplitHalvesKeepTheirValueKinds)
{
    // In a split addi the low half stays signed and the upper half is unsigned, and neither half
    // blocks optimisation.
    const std::vector<Asm> addi = commands.ADDI(R1, R2, 524287);
    EXPECT_EQ(addi[0].command.values[0], AsmValue(int32_t{4095}));
    EXPECT_EQ(addi[1].command.values[0], AsmValue(uint32_t{127}));
    EXPECT_FALSE(addi[0].disableOpt || addi[1].disableOpt);

    const std::vector<Asm> andi = commands.ANDI(R1, R2, 600000);
    EXPECT_EQ(andi[0].command.values[0], AsmValue(uint32_t{1984}));

    // Small immediates are signed whatever the caller passed.
    EXPECT_EQ(commands.ADDI(R1, R2, AsmValue(uint32_t{7}))[0].command.values[0], AsmValue(int32_t{7}));

    // addi32 writes its low half unsigned and marks both halves disableOpt.
    const std::vector<Asm> wide = commands.addi32(R1, R2, AsmValue(int32_t{5}));
    EXPECT_EQ(wide[0].command.values[0], AsmValue(uint32_t{5}));
    EXPECT_TRUE(wide[0].disableOpt && wide[1].disableOpt);
}

TEST_F(Builders, SingleEntryBuilders)
{
    struct Case {
        std::function<Asm(AsmCommands&)> build;
        const char* text;
    };
    // The rows show fixed I/O addresses: LDIO 32, SDI 33, LTRIG/STRIG 34, counter n at 100+n,
    // triggered inputs at 104, clearTrigger(1) at 65, and sync at 110. A branch without a register
    // becomes jmp, wvf with an R0 offset becomes wvfe, an absent wvfs register prints as R0, and
    // cwvf prints 0x809F01 in decimal.
    const Case cases[] = {
        {[](auto& c) { return c.ADDIU(R1, R2, AsmValue(uint32_t{9})); }, "addiu R1, R2, 9\n"},
        {[](auto& c) { return c.ADDR(R1, R2); }, "addr R1, R2\n"},
        {[](auto& c) { return c.SUBR(R1, R2); }, "subr R1, R2\n"},
        {[](auto& c) { return c.ANDR(R1, R2); }, "andr R1, R2\n"},
        {[](auto& c) { return c.ORR(R1, R2); }, "orr R1, R2\n"},
        {[](auto& c) { return c.SSL(R3); }, "ssl R3, R0\n"},
        {[](auto& c) { return c.setRegisterOne(R3); }, "addi R3, R0, 1\n"},
        {[](auto& c) { return c.clearRegister(R3); }, "addi R3, R0, 0\n"},
        {[](auto& c) { return c.LD(R3, 7); }, "ld R3, 7\n"},
        {[](auto& c) { return c.LDIO(R3); }, "ld R3, 32\n"},
        {[](auto& c) { return c.LTRIG(R3); }, "ld R3, 34\n"},
        {[](auto& c) { return c.LUSER(R3, 12); }, "ld R3, 12\n"},
        {[](auto& c) { return c.LCNT(R3, 2); }, "ld R3, 102\n"},
        {[](auto& c) { return c.LDIOTRIG(R3); }, "ld R3, 104\n"},
        {[](auto& c) { return c.ST(R3, 7); }, "st R3, 7\n"},
        {[](auto& c) { return c.SDIO(R3); }, "st R3, 32\n"},
        {[](auto& c) { return c.SDI(R3); }, "st R3, 33\n"},
        {[](auto& c) { return c.STRIG(R3); }, "st R3, 34\n"},
        {[](auto& c) { return c.SUSER(R3, 26); }, "st R3, 26\n"},
        {[](auto& c) { return c.clearTrigger(1); }, "st R0, 65\n"},
        {[](auto& c) { return c.syncViaUserRegister(); }, "st R0, 110\n"},
        {[](auto& c) { return c.BRZ("L", false); }, "jmp L\n"},
        {[](auto& c) { return c.BRZ(R2, "L", false); }, "brz R2, L\n"},
        {[](auto& c) { return c.BRNZ(R2, "L", false); }, "brnz R2, L\n"},
        {[](auto& c) { return c.BRGZ(R2, "L", false); }, "brgz R2, L\n"},
        {[](auto& c) { return c.WVF(R1, R0, 3); }, "wvfe R1, 3\n"},
        {[](auto& c) { return c.WVFS(1, R2, 3); }, "wvfs 1, R2, 3\n"},
        {[](auto& c) { return c.WVFS(0, none, 3); }, "wvfs 0, R0, 3\n"},
        {[](auto& c) { return c.WVFT(R2, 3); }, "wvfet R2, 3\n"},
        {[](auto& c) { return c.CWVF(0x809F01); }, "cwvf 8429313\n"},
        {[](auto& c) { return c.CWVFR(R2); }, "cwvfr R2\n"},
        {[](auto& c) { return c.PRF(R1, R2, 4); }, "prf R1, R2, 4\n"},
        {[](auto& c) { return c.WTRIG(R1, R2); }, "wtrig R1, R2\n"},
        {[](auto& c) { return c.WWVF(); }, "wwvf\n"},
        {[](auto& c) { return c.WPRF(); }, "wprf\n"},
        {[](auto& c) { return c.TRAP(); }, "trap\n"},
        {[](auto& c) { return c.END(); }, "end\n"},
        {[](auto& c) { return c.NOP(); }, "nop\n"},
        {[](auto& c) { return c.label("loop3"); }, "loop3:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(listing(c.build(commands)), c.text);
    }
    // clearHandshakeRegisters zeroes addresses 68 and 69 by storing R0.
    EXPECT_EQ(listing(commands.clearHandshakeRegisters()), "st R0, 68\nst R0, 69\n");
    // SMAP loads the immediate into its first register, then stores it to 98 and the second
    // register to 99.
    EXPECT_EQ(listing(commands.SMAP(R1, R2, 5)), "addi R1, R0, 5\nst R1, 98\nst R2, 99\n");
}

TEST_F(Builders, AbsentRegistersAreRefusedByName)
{
    struct Case {
        std::function<void(AsmCommands&)> build;
        const char* message;
    };
    // Each builder names itself in its refusal, in lower or upper case as shown.
    // userRegisterHandshake fails through the addi it emits. A wvfs flag of 2 does not fit one bit
    // and is refused by range, not by register.
    const Case cases[] = {
        {[](auto& c) { c.ADDI(none, R2, 1); }, "addi command without valid register"},
        {[](auto& c) { c.ANDI(R1, none, 1); }, "andi command without valid register"},
        {[](auto& c) { c.ADDIU(R1, none, AsmValue(int32_t{1})); }, "addiu command without valid register"},
        {[](auto& c) { c.SUBR(R1, none); }, "subr command without valid register"},
        {[](auto& c) { c.SSL(none); }, "SSL command without valid register"},
        {[](auto& c) { c.addi32(none, R1, AsmValue(int32_t{1})); }, "addi32 command without valid register"},
        {[](auto& c) { c.LCNT(none, 1); }, "LCNT command without valid register"},
        {[](auto& c) { c.SUSER(none, 1); }, "SUSER command without valid register"},
        {[](auto& c) { c.SMAP(R1, none, 1); }, "SMAP command without valid register"},
        {[](auto& c) { c.BRZ(none, "L", false); }, "BRZ command without valid register"},
        {[](auto& c) { c.BRNZ(none, "L", false); }, "BRNZ command without valid register"},
        {[](auto& c) { c.WVF(none, R0, 1); }, "WVF command without valid register"},
        {[](auto& c) { c.PRF(R1, none, 1); }, "PRF command without valid register"},
        {[](auto& c) { c.WTRIG(none, R1); }, "WTRIG command without valid register"},
        {[](auto& c) { c.userRegisterHandshake(R1, none, true); }, "addi command without valid register"},
        {[](auto& c) { c.WVFS(2, R1, 1); }, "value 2 is out of range for 1 bits"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure([&] { c.build(commands); }), c.message);
    }
    // R0 counts as present.
    EXPECT_EQ(listing(commands.BRNZ(R0, "L", false)), "brnz R0, L\n");
}

TEST_F(Builders, EntriesCarryTheCurrentLineExceptLabelsAndMessages)
{
    // setCurrentLine stamps every later entry, including the second half of a split immediate.
    commands.setCurrentLine(42);
    EXPECT_EQ(commands.NOP().line, 42);
    EXPECT_EQ(commands.ADDI(R1, R2, 524287)[1].line, 42);
    EXPECT_EQ(commands.BRZ("L", true).line, 42);
    EXPECT_TRUE(commands.BRZ("L", true).disableOpt);
    EXPECT_EQ(commands.label("L").line, 0);

    const Asm error = commands.message("oops", true);
    EXPECT_EQ(error.line, 0);
    EXPECT_TRUE(error.disableOpt);
    EXPECT_EQ(listing(error), "err oops\n");
    EXPECT_EQ(listing(commands.message("note", false)), "msg note\n");
}

TEST_F(Builders, UserRegisterHandshake)
{
    // R2 is built as 1024<<12 and R1 as 2048<<12. With true, 1 is stored to 68, the program waits
    // on R1, 68 is cleared, it waits on R2, and 68 is cleared again. With false, it waits on R1
    // first, then sets 69, waits on R2 and clears 69.
    EXPECT_EQ(listing(commands.userRegisterHandshake(R1, R2, true)),
              "addi R2, R0, 0\naddiu R2, R2, 1024\n"
              "addi R1, R0, 1\nst R1, 68\n"
              "addi R1, R0, 0\naddiu R1, R1, 2048\nwtrig R1, R1\nst R0, 68\n"
              "wtrig R2, R2\nst R0, 68\n");
    EXPECT_EQ(listing(commands.userRegisterHandshake(R1, R2, false)),
              "addi R2, R0, 0\naddiu R2, R2, 1024\n"
              "addi R1, R0, 0\naddiu R1, R1, 2048\nwtrig R1, R1\n"
              "addi R1, R0, 1\nst R1, 69\n"
              "wtrig R2, R2\nst R0, 69\n");
}

TEST_F(Builders, ValueToIntClampsOverflowsWithAWarning)
{
    // Values beyond the 32-bit range clamp to the int32 limits, each with one warning through the
    // callback.
    EXPECT_EQ(commands.valueToInt(Value(5e9)), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(commands.valueToInt(Value(-3e9)), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(warnings, (std::vector<std::string>{"value 5e+09 is out of range for 32 bits",
                                                  "value -3e+09 is out of range for 32 bits"}));
    warnings.clear();
    // 3e9 is within 32 unsigned bits, so its bit pattern is read as signed: 3e9 - 2^32 =
    // -1294967296, with no warning.
    EXPECT_EQ(commands.valueToInt(Value(3e9)), -1294967296);
    EXPECT_EQ(commands.valueToInt(Value(int32_t{-7})), -7);
    EXPECT_TRUE(warnings.empty());
    // Other conversion failures are the caller's to report.
    EXPECT_ANY_THROW(commands.valueToInt(Value("seven")));
    EXPECT_ANY_THROW(commands.valueToInt(Value()));
    // A clamped immediate is then split like any other.
    EXPECT_EQ(listing(commands.ADDI(R1, R0, Value(5e9))), "addi R1, R0, 4095\naddiu R1, R1, 524287\n");
}

TEST_F(Builders, PlaceholdersCarryANewNodeOfTheirKind)
{
    commands.setCurrentLine(8);
    struct Case {
        std::function<Asm(AsmCommands&)> build;
        int32_t type;
    };
    const Case cases[] = {
        {[](auto& c) { return c.placeholderLoad(); }, eLOAD},
        {[](auto& c) { return c.placeholderBranch(); }, eBRANCH},
        {[](auto& c) { return c.placeholderLoop(); }, eLOOP},
        {[](auto& c) { return c.placeholderSyncBrenlo(); }, eSYNC_BRENLO},
        {[](auto& c) { return c.placeholderDummyPlay(); }, eDUMMYPLAY},
        {[](auto& c) { return c.placeholderRate(3); }, eRATE},
        {[](auto& c) { return c.placeholderSetPrecomp(2); }, eSETPRECOMP},
        {[](auto& c) { return c.placeholderSetVar(R3); }, eSETVAR},
    };
    // Every placeholder is an empty entry at the current line whose new node shares the entry's
    // asmId and has two wave slots.
    for (const Case& c : cases) {
        const Asm entry = c.build(commands);
        EXPECT_TRUE(entry.isEmpty());
        EXPECT_EQ(entry.line, 8);
        ASSERT_TRUE(entry.node);
        EXPECT_EQ(entry.node->type, c.type);
        EXPECT_EQ(entry.node->asmId, entry.asmId);
        EXPECT_EQ(entry.node->wavesPerDev.size(), 2u);
    }
    EXPECT_EQ(commands.placeholderRate(3).node->globalRate, 3);
    EXPECT_EQ(commands.placeholderSetPrecomp(2).node->defaultPrecompFlags, 2u);
    EXPECT_EQ(commands.placeholderSetVar(R3).node->indexOffsetReg, R3);
}

TEST_F(Builders, WavePlaceholdersNameTheWaveAndMarkItForLoading)
{
    auto w = wave({0});
    // Lock and unlock name the wave but leave it unmarked for loading.
    const Asm lock = commands.placeholderLock(*w, 1);
    EXPECT_EQ(lock.node->type, eLOCK);
    EXPECT_EQ(lock.node->getWave(), w->name);
    EXPECT_FALSE(w->load);
    EXPECT_EQ(commands.placeholderUnlock(*w, 0).node->getWave(), w->name);

    // A plain load marks the wave for loading and records register 5 and length 64 on the node.
    const Asm load = commands.placeholderPlainLoad(w, 1, 5, 64);
    EXPECT_TRUE(w->load);
    EXPECT_EQ(load.node->getWave(), w->name);
    EXPECT_EQ(load.node->indexOffsetReg, AsmRegister(5));
    EXPECT_EQ(load.node->length, 64);
    // Without a wave, the node gets device index -1.
    EXPECT_EQ(commands.placeholderPlainLoad(nullptr, 1, 0, 0).node->deviceIndex, -1);

    auto t = wave({1, 2});
    // Both channels set the mask to 3. The table index, rate, suppress value, now flag, index
    // register and length pass straight into the node.
    const Asm table = commands.placeholderTable(4, t, 0, false, true, 2, 7, false, R2, 32);
    const Node& node = *table.node;
    EXPECT_TRUE(t->load);
    EXPECT_EQ(node.tableIndex, 4);
    EXPECT_EQ(node.config.channelMask, 3u);
    EXPECT_EQ(node.config.markerBits, 0b1101u);  // channel 1 uses marker 2, channel 0 marker 1
    EXPECT_EQ(node.config.rate, 2);
    EXPECT_EQ(node.config.suppress, 7u);
    EXPECT_TRUE(node.config.now);
    EXPECT_FALSE(node.config.dummy);
    EXPECT_EQ(node.indexOffsetReg, R2);
    EXPECT_EQ(node.length, 32);
}

TEST_F(Builders, PlayPlaceholderStoresThePlayWordWhileTheWaveHasNoIndex)
{
    auto w = wave({1});
    // The wave list is per output: the empty first slot becomes nullopt and the wave sits in slot
    // 1. Its single channel shifts to mask 2, and its marker bits move up by two to 4.
    const Asm play = commands.placeholderPlay({nullptr, w}, 1, true, false, false, -1, 0, false, R0,
                                              32, none, 1);
    const Node& node = *play.node;
    EXPECT_EQ(node.deviceIndex, 1);
    EXPECT_EQ(node.wavesPerDev, (Node::Waves{std::nullopt, w->name}));
    // One channel on the second output: mask 2, its marker bits moved up too.
    EXPECT_EQ(node.config.channelMask, 2u);
    EXPECT_EQ(node.config.markerBits, 4u);
    EXPECT_EQ(node.config.trigger, 1u);
    EXPECT_EQ(node.length, 32);
    EXPECT_TRUE(w->load);
    // A negative rate packs as rate 0 with the no-rate bit set.
    EXPECT_EQ(static_cast<uint32_t>(w->playConfig), node.config.toWord(-1));
    EXPECT_NE(static_cast<uint32_t>(w->playConfig) & (1u << 22), 0u);

    auto indexed = wave({0});
    indexed->waveIndex = 3;
    // A wave that already has index 3 is marked for loading, but its playConfig stays 0.
    commands.placeholderPlay({indexed}, 0, false, false, false, 1, 0, false, R0, 0, none, 0);
    EXPECT_TRUE(indexed->load);
    EXPECT_EQ(indexed->playConfig, 0);
}

TEST_F(Builders, PlayPlaceholderWithoutWavesIsADummyPlay)
{
    // With no waves, the node is a dummy play on device -1 with two empty slots and an empty
    // channel mask.
    const Asm play = commands.placeholderPlay({}, 1, false, true, false, 2, 0, false, R0, 16, none, 0);
    EXPECT_EQ(play.node->deviceIndex, -1);
    EXPECT_EQ(play.node->wavesPerDev, Node::Waves(2));
    EXPECT_TRUE(play.node->config.dummy);
    EXPECT_EQ(play.node->config.channelMask, 0u);
    EXPECT_TRUE(play.node->config.now);
}

TEST_F(BrenloBuilders, PlayWordsCarryNoMarkerBitsAndBranchesUseBrz)
{
    auto w = wave({3, 3});
    // Brenlo keeps the channel mask but drops the marker bits.
    const PlayConfig config = commands.makePlayConfig(w.get(), false, false, false, false, 0, 0, false, 0);
    EXPECT_EQ(config.channelMask, 3u);
    EXPECT_EQ(config.markerBits, 0u);
    EXPECT_EQ(listing(commands.BRZ("L", false)), "brz R0, L\n");
    EXPECT_EQ(listing(commands.LDIOTRIG(R1)), "ld R1, 96\n");
    EXPECT_EQ(failure([&] { commands.WVFT(R1, 1); }), "WVFT is not a valid opcode");
}
