/*
 * Tests the instruction listings generateAsmList emits for loads, plays and table entries on
 * graphs built by hand. loadAndPlay links a root, a load and a play, and gives the load a cache
 * region. In preload mode the load gets an address register, otherwise a cache position register,
 * and the play is attached to the load. generate wraps each node in an Asm entry numbered from 1.
 * It notes where fresh register and label numbers will start, runs the generator, and renders the
 * non-empty entries as text. expand turns the expected lines, written with %k and @k placeholders,
 * into the same form for comparison.
 */
#include "PlannerFixture.hpp"

#include "frontend/CompileCounters.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/CacheException.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace velora;
using velora::testing::PlannerFixture;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Instruction generation of loads, plays and table entries on hand-planned
// graphs: the cache regions and registers are set as cache planning would.
class PrefetchPlannerPlayGenerationTest : public PlannerFixture {
protected:
    // Shows up as R7 in cache-mode listings and as R8 in preload listings.
    static constexpr int kCacheReg = 7;
    static constexpr int kAddressReg = 8;

    // A load of the wave with a region, and a play served by it, behind the
    // root; the plays' configurations differ from the root's so that the
    // play sets its own.
    struct Graph {
        NodePtr root, load, play;
    };
    Graph loadAndPlay(const std::string& wave, uint32_t regionSize, int32_t segments = 1)
    {
        Graph g{node(eLOAD), waveNode(eLOAD, wave), waveNode(ePLAY, wave)};
        g.play->config.channelMask = 1;
        g.play->currentCwvf = g.play->config;
        auto& plan = planner(chain({g.root, g.load, g.play}));
        // devicePropsFlag chooses between the two modes: preload uses the wave's address register,
        // cache mode the region's position register.
        const bool preload = config.devicePropsFlag;
        plan.preloadAll = preload;
        auto region = std::make_shared<Cache::Pointer>();
        // The position 0x100 appears in cache-mode listings as "addi R7, R0, 256".
        region->position = 0x100;
        region->size = regionSize;
        region->segments = segments;
        region->toggleMask = 0xFFFFF7FF;
        region->wave = planned(wave);
        NodeInfo& loadInfo = plan.info(g.load);
        loadInfo.cacheRegion = region;
        if (preload) {
            loadInfo.waveAddressReg = AsmRegister(kAddressReg);
        } else {
            loadInfo.cachePositionReg = AsmRegister(kCacheReg);
        }
        // The play must be attached before its segment count is set and it is added to the load's
        // play list.
        plan.attachPlayToLoad(g.play, g.load, preload);
        plan.info(g.play).segmentCount = segments;
        g.load->play.push_back(g.play);
        // This address appears in the listings as "addi ..., R0, 4096", the source of the
        // prefetches.
        planned(wave)->globalAddress = 0x1000;
        return g;
    }

    std::vector<std::string> generate(const std::vector<NodePtr>& nodes)
    {
        std::vector<Asm> program;
        int line = 1;
        for (const auto& carried : nodes) {
            Asm entry(line++);
            entry.node = carried;
            carried->asmId = entry.asmId;
            program.push_back(entry);
        }
        // Fresh registers are numbered from here on.
        firstFresh = compileCounters::newRegister() + 1;
        const std::string probe = compileCounters::newLabel("probe");
        // The probe label begins with the five characters of "probe"; the number after them is
        // parsed, and the generator's labels are numbered from the next one.
        firstLabel = std::stoi(probe.substr(5)) + 1;
        return texts(made->generateAsmList(program));
    }

    static std::vector<std::string> texts(const std::vector<Asm>& program)
    {
        std::vector<std::string> result;
        for (const auto& entry : program) {
            // Empty entries are dropped, so the result holds only instructions and labels.
            if (!entry.isEmpty()) {
                result.push_back(entry.command.toString(false));
            }
        }
        return result;
    }

    // The k-th fresh register of the generation, from 0.
    std::string fresh(int n) const { return "R" + std::to_string(firstFresh + n); }

    // The listing lines, with %k for the k-th fresh register.
    std::vector<std::string> expand(const std::vector<std::string>& lines) const
    {
        std::vector<std::string> result;
        for (std::string text : lines) {
            // Only the placeholders %0 to %9 and @0 to @9 are recognised.
            for (int k = 0; k < 10; ++k) {
                const std::string mark = "%" + std::to_string(k);
                for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                    text.replace(at, mark.size(), fresh(k));
                }
                // @k: the k-th fresh label number.
                const std::string label = "@" + std::to_string(k);
                for (auto at = text.find(label); at != std::string::npos; at = text.find(label)) {
                    text.replace(at, label.size(), std::to_string(firstLabel + k));
                }
            }
            // Lines ending in ':' are labels and stay unindented. Every other line gets the
            // leading tab that toString gives instructions.
            result.push_back(text.back() == ':' ? text : "\t" + text);
        }
        return result;
    }

    int firstFresh = 0;
    int firstLabel = 0;
};

}  // namespace

TEST_F(PrefetchPlannerPlayGenerationTest, CacheModeLoadsAndPlaysByRegion)
{
    struct Case {
        const char* what;
        std::size_t samples;
        uint32_t regionSize;
        std::vector<std::string> expected;  // %0, %1, ...: fresh registers
    };
    // 32 samples fill a 64-byte region, so one prf and one wvf of 64 suffice. 0x10000 samples take
    // 0x20000 bytes, which are moved in two halves of 65536. The second half starts at the source
    // %0+65536 and the target R7+65536, and each half is followed by its own wprf. A zero-size
    // region leaves only the play word.
    const std::vector<Case> cases = {
        {"whole in the cache", 32, 64,
         {"addi %0, R0, 4096", "addi R7, R0, 256", "prf %0, R7, 64", "wprf", "cwvf 1", "wvf R7, R0, 64"}},
        {"the whole wave memory, in halves", 0x10000, 0x20000,
         {"addi %0, R0, 4096", "addi R7, R0, 256", "prf %0, R7, 65536", "addi %1, R7, 65536",
          "addi %2, %0, 65536", "wprf", "prf %2, %1, 65536", "wprf", "cwvf 1", "wvf R7, R0, 65536",
          "addi %3, R7, 65536", "wvf %3, R0, 65536"}},
        {"an empty region: only the play word", 32, 0, {"cwvf 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string w = addWave(c.samples);
        auto g = loadAndPlay(w, c.regionSize);
        const auto result = generate({g.root, g.load, g.play});
        std::vector<std::string> expected = expand(c.expected);
        expected.insert(expected.begin(), "\tcwvf 5242816");
        EXPECT_THAT(result, ElementsAreArray(expected));
    }
}

TEST_F(PrefetchPlannerPlayGenerationTest, PreloadedWavesArePrefetchedOnlyWhenResident)
{
    // VESKA with fifoPlayMode off plays preloaded waves straight from the address in R8, with wvfe
    // taking the byte length.
    useKind(AwgDeviceType::VESKA);
    config.fifoPlayMode = false;
    for (bool resident : {true, false}) {
        SCOPED_TRACE(resident);
        const std::string w = addWave(20000);
        auto g = loadAndPlay(w, 40000);
        made->info(g.load).resident = resident;
        const auto result = generate({g.root, g.load, g.play});
        std::vector<std::string> expected = {"cwvf 5242816", "addi R8, R0, 4096"};
        // 20000 samples are 40000 bytes, so only a resident wave is prefetched at all, and then in
        // a single capped prf.
        if (resident) {
            expected.push_back("prf R8, R0, 16384");  // one prefetch is at most four pages
        }
        expected.insert(expected.end(), {"cwvf 1", "wvfe R8, 40000"});
        EXPECT_THAT(result, ElementsAreArray(expand(expected)));
    }
}

TEST_F(PrefetchPlannerPlayGenerationTest, LongPlaysTakeTheirLengthFromARegisterAndNowPlaysUseWvfi)
{
    // Only preloaded waves are that long: the cache-mode kinds have less
    // wave memory.
    useKind(AwgDeviceType::LUNDEB);
    const std::string w = addWave(0x90000);
    auto g = loadAndPlay(w, 0x120000);
    made->info(g.load).resident = true;
    const auto result = generate({g.root, g.load, g.play});
    // The length does not go into wvf as an immediate: it is built in a fresh register with addi
    // and addiu, and the wvf immediate is 0.
    EXPECT_THAT(result, ElementsAreArray(expand({"cwvf 5242816", "addi R8, R0, 4096", "prf R8, R0, 425984", "cwvf 1",
                                                 "addi %0, R0, 0", "addiu %0, %0, 288", "wvf R8, %0, 0"})));

    useKind(AwgDeviceType::MELKA);
    const std::string shortWave = addWave(32);
    auto now = loadAndPlay(shortWave, 64);
    now.play->config.now = true;
    // A now play on MELKA uses wvfi in place of wvf.
    EXPECT_EQ(generate({now.root, now.load, now.play}).back(), "\twvfi R7, R0, 64");
}

TEST_F(PrefetchPlannerPlayGenerationTest, StreamedPlaysLoopOverTheHalvesOfTheirRegion)
{
    struct Case {
        std::size_t samples;  // 4096-byte region: halves of 2048 bytes
        std::vector<std::string> tail;
    };
    // Three whole halves leave the loop through done; a shorter last part
    // is played at last.
    const std::vector<Case> cases = {
        {3072, {"brgz %4, done@2", "prf %3, %2, 2048", "wprf", "brz R0, play@0"}},
        {2560, {"prf %3, %2, 2048", "wprf", "brgz %4, last@1", "brz R0, play@0", "last@1:", "wvf %2, R0, 1024",
                "xnori %2, %2, -2049"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const std::string w = addWave(c.samples);
        auto g = loadAndPlay(w, 4096, 3);
        const auto result = generate({g.root, g.load, g.play});
        // Bytes covered by whole halves: 6144 for 3072 samples, 4096 for 2560. Added to the wave
        // address 0x1000, this gives the end address loaded into %1.
        const uint32_t played = c.samples == 3072 ? 6144 : 4096;
        std::vector<std::string> expected = {"cwvf 5242816", "addi %0, R0, 4096", "addi R7, R0, 256",
                                             "prf %0, R7, 2048", "wprf", "cwvf 1",
                                             "addi %1, R0, " + std::to_string(0x1000 + played), "addi %2, R7, 0",
                                             "addi %3, %0, 0", "play@0:", "wvf %2, R0, 2048",
                                             "xnori %2, %2, -2049", "addi %3, %3, 2048", "addi %4, %3, 1",
                                             "subr %4, %1"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        expected.push_back("done@2:");
        EXPECT_THAT(result, ElementsAreArray(expand(expected)));
    }
}

TEST_F(PrefetchPlannerPlayGenerationTest, DummyPlaysWithoutACacheRegion)
{
    struct Case {
        AwgDeviceType kind;
        int32_t length;
        bool lengthRegister;
        std::vector<std::string> expected;
    };
    // On MELKA the play word is set first. A length in R9 is copied and shifted with ssl before
    // wvf takes it. An immediate length of 64 appears doubled as 128.
    const std::vector<Case> cases = {
        // A hold at the base rate needs no play word of its own on VESKA.
        {AwgDeviceType::VESKA, 64, false, {"wvfs 1, R0, 64"}},
        {AwgDeviceType::VESKA, 64, true, {"wvfs 1, R9, 64"}},
        {AwgDeviceType::MELKA, 64, true, {"cwvf <word>", "addi %0, R9, 0", "ssl %0, %0", "wvf R0, %0, 0"}},
        {AwgDeviceType::MELKA, 64, false, {"cwvf <word>", "wvf R0, R0, 128"}},
    };
    for (const Case& c : cases) {
        // Combines the device kind and the register flag into one number, so each case traces
        // distinctly.
        SCOPED_TRACE(static_cast<int>(c.kind) * 10 + (c.lengthRegister ? 1 : 0));
        useKind(c.kind);
        auto root = node(eLOAD);
        auto dummy = node(ePLAY);
        dummy->config.channelMask = 1;
        dummy->config.hold = true;
        dummy->config.dummy = true;
        dummy->currentCwvf = dummy->config;
        dummy->length = c.length;
        if (c.lengthRegister) {
            dummy->lengthReg = AsmRegister(9);
        }
        planner(chain({root, dummy}));
        const auto result = generate({root, dummy});
        std::vector<std::string> expected = expand(c.expected);
        // The MELKA word depends on the dummy config and the global rate, so it is filled in from
        // toWord here.
        if (expected.front() == "\tcwvf <word>") {
            expected.front() = "\tcwvf " + std::to_string(dummy->config.toWord(dummy->globalRate));
        }
        expected.insert(expected.begin(), "\tcwvf 5242816");
        EXPECT_THAT(result, ElementsAreArray(expected));
    }
}

TEST_F(PrefetchPlannerPlayGenerationTest, APlayOrTableEntryWhoseLoadHoldsNoRegionIsAnError)
{
    const std::string w = addWave(32);
    auto g = loadAndPlay(w, 64);
    // With the region gone, generation must stop with a CacheException saying the cache memory is
    // full, for a play and for a table entry alike.
    made->info(g.load).cacheRegion.reset();
    try {
        generate({g.root, g.load, g.play});
        FAIL() << "no exception";
    } catch (const CacheException& e) {
        EXPECT_STREQ(e.what(), "cache memory full");
    }
    // Nor may a table entry of such a load leave its index undescribed.
    auto t = loadAndPlay(w, 64);
    t.play->type = eTABLE;
    made->info(t.load).cacheRegion.reset();
    try {
        generate({t.root, t.load, t.play});
        FAIL() << "no exception";
    } catch (const CacheException& e) {
        EXPECT_STREQ(e.what(), "cache memory full");
    }
}

TEST_F(PrefetchPlannerPlayGenerationTest, TableEntriesWriteWordAddressAndLength)
{
    const std::string w = addWave(32, 2);
    auto g = loadAndPlay(w, 128);
    g.play->type = eTABLE;
    g.play->tableIndex = 5;
    const uint32_t word = g.play->config.toWord(g.play->globalRate);
    const auto result = generate({g.root, g.load, g.play});
    // Entry k + 1024 the word, k the address, k + 2048 the length; a write
    // puts the entry into a (%1) and stores a and the value.
    const std::vector<std::string> expected = {
        "cwvf 5242816", "addi %0, R0, 4096", "addi R7, R0, 256", "prf %0, R7, 128", "wprf",
        "addi %2, R0, " + std::to_string(word), "addi %1, R0, 1029", "st %1, 98", "st %2, 99",
        "addi %1, R0, 5", "st %1, 98", "st R7, 99",
        "addi %2, R0, 128", "addi %1, R0, 2053", "st %1, 98", "st %2, 99"};
    EXPECT_THAT(result, ElementsAreArray(expand(expected)));
    // The table entry's configuration is recorded exactly once.
    EXPECT_EQ(made->recordedConfigs.size(), 1u);
}

TEST_F(PrefetchPlannerPlayGenerationTest, IndexedPlaysScaleTheOffsetByTheChannels)
{
    // Preloaded (VESKA): the offset in samples doubles once per channel and
    // is added to the wave's address.
    useKind(AwgDeviceType::VESKA);
    const std::string w = addWave(64, 2);
    auto g = loadAndPlay(w, 256);
    g.play->indexOffsetReg = AsmRegister(9);
    g.play->length = 16;
    const auto result = generate({g.root, g.load, g.play});
    EXPECT_THAT(result, ElementsAreArray(expand({"cwvf 5242816", "addi R8, R0, 4096", "cwvf 1", "addi %0, R9, 0",
                                                 "ssl %0, R0", "ssl %0, R0", "addr %0, R8", "wvfe %0, 64"})));
}

TEST_F(PrefetchPlannerPlayGenerationTest, APlaySetsItsWordOnlyWhereTheWordInForceDiffers)
{
    PlayConfig other;
    other.channelMask = 3;
    struct Case {
        const char* what;
        bool parentDiffers;
        bool loopAround;  // the play follows a loop whose body may not run
        bool runsOnce;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"same as the node before", false, false, false, false},
        {"other than the node before", true, false, false, true},
        {"after a loop that may be skipped, from a play that differs", true, true, false, true},
        {"after a loop that always runs", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string w = addWave(32);
        auto g = loadAndPlay(w, 64);
        // before: a play of the other configuration, or of the same.
        auto before = waveNode(ePLAY, w);
        before->config = c.parentDiffers ? other : g.play->config;
        before->currentCwvf = before->config;
        NodePtr last = before;
        if (c.loopAround) {
            auto loop = node(eLOOP);
            loop->currentCwvf = g.play->config;  // the body leaves the play's own word
            loop->loopBodyRunsAtLeastOnce = c.runsOnce;
            // chain links before to the loop; the play is then attached after the loop by hand.
            last = chain({before, loop});
            last = loop;
        }
        last->next = g.play;
        g.play->parent = last;
        EXPECT_EQ(made->needsCwvf(g.play), c.expected);
    }

    // A hold at the base rate never sets a word on a kind that plays it
    // without one.
    useKind(AwgDeviceType::VESKA);
    auto hold = node(ePLAY);
    hold->config.hold = true;
    auto parent = node(ePLAY);
    parent->currentCwvf = other;
    planner(chain({node(eLOAD), parent, hold}));
    // The parent's word differs, yet no cwvf is needed for the base-rate hold on VESKA.
    EXPECT_FALSE(made->needsCwvf(hold));
}

TEST_F(PrefetchPlannerPlayGenerationTest, LongSuppressedPlaysOnTwoDevicesTakeTheTwoWordStart)
{
    // useKind's second argument is 2, giving the two-device setup this test's name refers to.
    useKind(AwgDeviceType::VESKA, 2);
    planner(node(eLOAD));
    const int first = compileCounters::newRegister() + 1;
    // The expected listing builds a value in a fresh register with addi and addiu, then passes it
    // to wvfs next to an immediate.
    const auto entries = made->emitSuppressedPlay(false, AsmRegister(), 0x100010);
    std::vector<std::string> texts;
    for (const auto& e : entries) {
        texts.push_back(e.command.toString(false));
    }
    const std::string r = "R" + std::to_string(first);
    EXPECT_THAT(texts, ElementsAre("\taddi " + r + ", R0, 17", "\taddiu " + r + ", " + r + ", 0",
                                   "\twvfs 0, " + r + ", 1048575"));
}
