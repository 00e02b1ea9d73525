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
        const bool preload = config.devicePropsFlag;
        plan.preloadAll = preload;
        auto region = std::make_shared<Cache::Pointer>();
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
        plan.attachPlayToLoad(g.play, g.load, preload);
        plan.info(g.play).segmentCount = segments;
        g.load->play.push_back(g.play);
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
        return texts(made->generateAsmList(program));
    }

    static std::vector<std::string> texts(const std::vector<Asm>& program)
    {
        std::vector<std::string> result;
        for (const auto& entry : program) {
            if (!entry.isEmpty()) {
                result.push_back(entry.command.toString(false));
            }
        }
        return result;
    }

    // The n-th fresh register of the generation, from 0.
    std::string fresh(int n) const { return "R" + std::to_string(firstFresh + n); }

    // The listing lines, with %k for the k-th fresh register.
    std::vector<std::string> expand(const std::vector<std::string>& lines) const
    {
        std::vector<std::string> result;
        for (std::string text : lines) {
            for (int k = 0; k < 10; ++k) {
                const std::string mark = "%" + std::to_string(k);
                for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                    text.replace(at, mark.size(), fresh(k));
                }
            }
            result.push_back(text.back() == ':' ? text : "\t" + text);
        }
        return result;
    }

    int firstFresh = 0;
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
    useKind(AwgDeviceType::VESKA);
    config.fifoPlayMode = false;
    for (bool resident : {true, false}) {
        SCOPED_TRACE(resident);
        const std::string w = addWave(20000);
        auto g = loadAndPlay(w, 40000);
        made->info(g.load).resident = resident;
        const auto result = generate({g.root, g.load, g.play});
        std::vector<std::string> expected = {"cwvf 5242816", "addi R8, R0, 4096"};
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
    EXPECT_THAT(result, ElementsAreArray(expand({"cwvf 5242816", "addi R8, R0, 4096", "prf R8, R0, 425984", "cwvf 1",
                                                 "addi %0, R0, 0", "addiu %0, %0, 288", "wvf R8, %0, 0"})));

    useKind(AwgDeviceType::MELKA);
    const std::string shortWave = addWave(32);
    auto now = loadAndPlay(shortWave, 64);
    now.play->config.now = true;
    EXPECT_EQ(generate({now.root, now.load, now.play}).back(), "\twvfi R7, R0, 64");
}

TEST_F(PrefetchPlannerPlayGenerationTest, Probe)
{
    const std::string w = addWave(32);
    auto g = loadAndPlay(w, 64);
    for (const auto& t : generate({g.root, g.load, g.play})) {
        std::cout << t << "\n";
    }
}
