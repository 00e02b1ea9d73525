/*
 * Runs the wave stage either inside a whole compile or alone through runStage, which builds a
 * program by hand and calls runPrefetchPlanner on it. runStage gives the stage a root entry
 * carrying a load node and chains the given nodes behind it through next and parent. The node's
 * asmId ties it to its entry, and a node whose id matches no entry fails the stage. Further tests
 * cover the start word and start sync per device kind, wave placement, the JSON table file,
 * reparsing, fetch and play placement, the planned-tree dump, the line table and the sample-rate
 * and deprecation lookups.
 */
#include "CompilerFixture.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "codegen/WriteFile.hpp"
#include "frontend/Value.hpp"
#include "image/Signal.hpp"
#include "support/Exception.hpp"
#include "wavetable/PrefetchPlanner.hpp"
#include "wavetable/WavetableIR.hpp"

#include <boost/filesystem.hpp>
#include <boost/json/parse.hpp>

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;

namespace {

// The table argument is a reference because the stage can replace it; the result pairs the program
// with the table it planned.
class CompilerWaveStage : public CompilerTest {
protected:
    // Runs the stage alone on a program of the root's placeholder followed
    // by the given placeholders.
    std::pair<std::vector<Asm>, std::shared_ptr<WavetableIR>> runStage(std::shared_ptr<WavetableIR>& table,
                                                                       const std::vector<std::shared_ptr<Node>>& after)
    {
        Compiler& c = compiler();
        Asm root(0);
        // The root gets its own entry's id as asmId, so the stage can find its entry.
        root.node = std::make_shared<Node>(eLOAD, root.asmId, 1);
        std::vector<Asm> program{root};
        std::shared_ptr<Node> last = root.node;
        for (const auto& node : after) {
            // Every node after the root gets an entry of its own, and asmId is copied from that
            // entry so the two match.
            Asm entry(7);
            entry.node = node;
            node->asmId = entry.asmId;
            program.push_back(entry);
            last->next = node;
            node->parent = last;
            last = node;
        }
        // The root entry is passed apart from the list as where the planner starts.
        return c.runPrefetchPlanner(table, program, CompilerProbe(c).asmCommands(), program.front(), constants, config);
    }

    std::shared_ptr<WavetableIR> emptyTable() const
    {
        // A table with no waves, built from the fixture's front and constants with zero sizes.
        return std::make_shared<WavetableIR>(*front, constants, 0, 0, "", std::weak_ptr<CancelCallback>{});
    }

    static std::string readFile(const boost::filesystem::path& path)
    {
        // Reads the whole file as text so its exact formatting can be checked.
        std::ifstream in(path.native());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

class TempFolder {
public:
    // unique_path gives each instance a new folder under the temp directory; the destructor
    // deletes it with everything inside.
    TempFolder() : path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path())
    {
        boost::filesystem::create_directories(path);
    }
    ~TempFolder() { boost::filesystem::remove_all(path); }
    boost::filesystem::path path;
};

}  // namespace

TEST_F(CompilerWaveStage, AProgramWithoutWavesGetsItsStartWordAndTheKindsStartSync)
{
    EXPECT_THAT(compile("var x = 5;\n"),
                ElementsAre("cwvf 5242816", "start0:", "st R0, 146", "addi R1, R0, 5", "wwvf", "nop", "end"));
    EXPECT_TRUE(report().empty());
    // Without waves, both channel entries stay 0.
    EXPECT_EQ(compiler().getChannels(), (std::vector<int>{0, 0}));
}

TEST_F(CompilerWaveStage, MelkKindsHaveNoStartSync)
{
    config.deviceType = AwgDeviceType::MELKA;
    constants = getDeviceConstants(AwgDeviceType::MELKA);
    // On this kind the two handshake stores come before the start word and no "st R0, 146" follows
    // the start label.
    EXPECT_THAT(compile("var x = 5;\n"), ElementsAre("st R0, 68", "st R0, 69", "cwvf 5242816", "start0:",
                                                     "addi R1, R0, 5", "wwvf", "nop", "end"));
}

TEST_F(CompilerWaveStage, WavesAreAllocatedEvenWhenNoneIsUsed)
{
    // Linear placement keeps the instrument's wave table free in front of
    // the waves on kinds without mapped placement.
    config.deviceType = AwgDeviceType::MELKA;
    constants = getDeviceConstants(AwgDeviceType::MELKA);
    config.waveBase = 0x1000;
    auto [commands, table] = compiler().compile("var x = 5;\n");
    // Start and end are equal, so the waves take no room, but both sit 4096 past the wave base:
    // 0x1000 + 4096 is 8192.
    EXPECT_EQ(table->getStartAddress(), 0x1000u + 4096u);
    EXPECT_EQ(table->getEndAddress(), 0x1000u + 4096u);
    EXPECT_TRUE(table->getUsedWaveforms().empty());
}

TEST_F(CompilerWaveStage, TheWaveTableFileIsWrittenAsCompactJsonBeforePlanning)
{
    TempFolder folder;
    const auto file = folder.path / "table.json";
    config.wavetableFile = file.string();
    auto table = emptyTable();
    // runStage with no nodes is enough to make the stage write the table file.
    runStage(table, {});
    const std::string text = readFile(file);
    EXPECT_EQ(boost::json::parse(text), table->toJson());
    // Compact output has no space or newline anywhere in the text.
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);
}

TEST_F(CompilerWaveStage, AWaveTableFileInAMissingFolderEndsTheCompileWithMessage148)
{
    config.wavetableFile = "/nonexistent-folder/for/sure/table.json";
    try {
        compiler().compile("var x = 1;\n");
        FAIL() << "no exception";
    } catch (const VLAWGCompilerException& e) {
        EXPECT_STREQ(e.what(),
                     "Could not write to file '/nonexistent-folder/for/sure/table.json': invalid path or filename");
    }
    // The failure leaves no message in the report, only the exception.
    EXPECT_TRUE(report().empty());
}

TEST_F(CompilerWaveStage, WritingThatFailsAfterOpeningIsReportedToo)
{
    // The device accepts the open and refuses the bytes.
    try {
        // /dev/full opens but refuses the 65536 bytes, and writeFile gives the same text as for a
        // path that cannot be opened.
        writeFile("/dev/full", std::string(1 << 16, 'x'));
        FAIL() << "no exception";
    } catch (const VLAWGCompilerException& e) {
        EXPECT_STREQ(e.what(), "Could not write to file '/dev/full': invalid path or filename");
    }
}

TEST_F(CompilerWaveStage, ReparsingReplacesTheWaveTableForTheCaller)
{
    config.reparseAsmList = true;
    auto table = emptyTable();
    const auto original = table;
    // The stage returns a new table and writes it back into table, so the caller's variable no
    // longer holds original.
    auto [program, returned] = runStage(table, {});
    EXPECT_NE(returned, original);
    EXPECT_EQ(table, returned);
}

TEST_F(CompilerWaveStage, APlayedWaveIsLoadedAndPlayedFromTheCache)
{
    // 64 samples of 0.5 on one channel; load set true means the stage must fetch it.
    auto wave = front->addGeneratedWaveform(Signal(std::vector<double>(64, 0.5), 1), "rect", {Value(1)});
    wave->load = true;  // as the play built-ins mark it
    auto play = std::make_shared<Node>(ePLAY, 0, 1);
    play->setWave(wave->name, 0);
    play->deviceIndex = 0;
    play->config.channelMask = 1;
    auto table = emptyTable();
    auto [program, planned] = runStage(table, {play});
    std::vector<std::string> texts;
    for (const auto& entry : program) {
        if (!entry.isEmpty()) {
            texts.push_back(entry.command.toString(false));
        }
    }
    // The only play's configuration is set once at the root; the load
    // fetches the wave into the cache, where the play finds it.
    using ::testing::MatchesRegex;
    // Expected order: the play's configuration at the root, two registers set to 0, the fetch and
    // its wait, the start sync, then the play.
    ASSERT_THAT(texts, ElementsAre("\tcwvf 1", MatchesRegex("\taddi R[0-9]+, R0, 0"), MatchesRegex("\taddi R[0-9]+, R0, 0"),
                                   MatchesRegex("\tprf R[0-9]+, R[0-9]+, 128"), "\twprf", "\tst R0, 146",
                                   MatchesRegex("\twvfe R[0-9]+, 128")));
    // The play reads the cache position that the load fetched to.
    const std::string cacheRegister = texts[2].substr(6, texts[2].find(',') - 6);
    EXPECT_EQ(texts[6], "\twvfe " + cacheRegister + ", 128");
}

TEST_F(CompilerWaveStage, APlayOfAWaveTheTableLacksIsAnErrorNotASilentGap)
{
    auto play = std::make_shared<Node>(ePLAY, 0, 1);
    play->setWave("unknown", 0);
    play->deviceIndex = 0;
    auto table = emptyTable();
    try {
        runStage(table, {play});
        FAIL() << "no exception";
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "Error updating waveforms");
    }
    EXPECT_THAT(report(), ElementsAre("E 0: tried to play a NULL pointer"));
}

TEST_F(CompilerWaveStage, AGraphNodeWithoutItsEntryFailsGenerationWithoutAMessage)
{
    auto table = emptyTable();
    auto lost = std::make_shared<Node>(eAWG_READY, 0, 1);
    Compiler& c = compiler();
    Asm root(0);
    root.node = std::make_shared<Node>(eLOAD, root.asmId, 1);
    root.node->next = lost;
    lost->parent = root.node;
    // -5 matches no program entry, so the stage cannot find where to place the node.
    lost->asmId = -5;
    try {
        c.runPrefetchPlanner(table, {root}, CompilerProbe(c).asmCommands(), root, constants, config);
        FAIL() << "no exception";
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "invalid identifier while placing the fetch and play commands");
    }
    // This failure throws without adding a message.
    EXPECT_TRUE(report().empty());
}

TEST_F(CompilerWaveStage, ThePlannedTreeIsPrintedOnRequest)
{
    config.debugFlags = AWGCompilerConfig::kDumpPlannedTree;
    ::testing::internal::CaptureStdout();
    compile("var x = 1;\n");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The root's placeholder is made after the body's, so its id is higher.
    EXPECT_EQ(out.rfind("Generated Tree:\n" + std::string(47, '-') +
                            "\n"
                            "[       0]load asmID 3\n"
                            "[       0]awg_ready asmID 3\n"
                            "[       0]setvar  R1 asmID 1\n",
                        0),
              0u)
        << out;
}

// ---------------------------------------------------------------- results

TEST_F(CompilerWaveStage, LineTableSkipsEmptyEntriesAndCountsLabelsOnlyInTheListing)
{
    Compiler& c = compiler();
    auto& commands = *CompilerProbe(c).asmCommands();
    auto at = [&](Asm entry, int line) {
        entry.line = line;
        return entry;
    };
    CompilerProbe(c).program() = {at(commands.label("start"), 0), at(commands.NOP(), 4), Asm(5),
                 at(commands.label("x"), 0),     at(commands.NOP(), 6), at(commands.END(), 9)};
    EXPECT_EQ(c.getLineNumbers(0), (std::vector<int>{0, 0, 2, 4, 1, 1, 4, 6, 2, 2, 5, 9}));
    // Only the first number of each four moves with the argument: 100, 101, 102.
    EXPECT_EQ(c.getLineNumbers(100), (std::vector<int>{100, 0, 2, 4, 101, 1, 4, 6, 102, 2, 5, 9}));
}

TEST_F(CompilerWaveStage, DeviceSampleRateUseAndDeprecatedConstants)
{
    compile("var x = 1;\n");
    // The default device type defines no sample rate read, so the flag stays false.
    EXPECT_FALSE(compiler().usesDeviceSampleRate());

    config.deviceType = AwgDeviceType::MELKA;  // defines the constant and the deprecated ones
    constants = getDeviceConstants(AwgDeviceType::MELKA);
    Compiler reading(config, constants, front);
    reading.compile("var r = DEVICE_SAMPLE_RATE;\n");
    EXPECT_TRUE(reading.usesDeviceSampleRate());

    Compiler deprecated(config, constants, front);
    deprecated.compile("var a = AWG_INTEGRATION_ARM;\nvar b = AWG_INTEGRATION_ARM; b = AWG_INTEGRATION_ARM;\nvar c = AWG_INTEGRATION_ARM;\n");
    std::vector<std::string> warnings;
    for (const auto& message : deprecated.getMessages()) {
        EXPECT_EQ(message.type, CompilerMessage::eWARNING);
        warnings.push_back(std::to_string(message.line) + ": " + message.text);
    }
    // Once per line: the second read on line 2 repeats line and text.
    const std::string text = "constant 'AWG_INTEGRATION_ARM' is deprecated, please use 'startQA' function";
    EXPECT_THAT(warnings, ElementsAre("1: " + text, "2: " + text, "3: " + text));
}

TEST_F(CompilerWaveStage, AProgramsOwnDeviceSampleRateHidesThePredefinedOne)
{
    // VESKA defines no DEVICE_SAMPLE_RATE without a given rate, so the
    // program may declare its own; reading it never reaches the static scope.
    Compiler shadowed(config, constants, front);
    shadowed.compile("var DEVICE_SAMPLE_RATE = 1;\nvar r = DEVICE_SAMPLE_RATE;\n");
    // The program's own variable answers the read, so the flag stays false.
    EXPECT_FALSE(shadowed.usesDeviceSampleRate());
}
