/*
 * Exercises the AWGCompilerImpl driver: device-specific FIFO checks, report text after compile
 * errors, the 1024-word memory limit of the target, the machine-code dump and ELF writing, and
 * loading a wave folder. configFor builds a per-device configuration. messageOf turns a thrown
 * VLAWGCompilerException into its message. straightLineProgram produces a program of a chosen
 * instruction count. WaveFolderDriver creates a temporary folder of mixed files and removes it
 * after each test.
 */
#include "driver/AWGCompilerImpl.hpp"

#include "support/AWGCompilerConfig.hpp"
#include "support/Exception.hpp"
#include "wavetable/WavetableFront.hpp"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fstream>

namespace velora {
namespace {

namespace fs = boost::filesystem;

AWGCompilerConfig configFor(AwgDeviceType kind)
{
    AWGCompilerConfig config;
    config.deviceType = kind;
    // Only VESKA gets FIFO play mode; VESKA and LUNDEB get the device-properties flag. MELKA alone
    // gets its own sample format and wave base, and everything else keeps the defaults.
    config.fifoPlayMode = kind == AwgDeviceType::VESKA;
    config.devicePropsFlag = kind == AwgDeviceType::VESKA || kind == AwgDeviceType::LUNDEB;
    config.sampleFormat = kind == AwgDeviceType::MELKA ? SampleFormat::eBRENLO : SampleFormat::eDASTRO16;
    config.waveBase = kind == AwgDeviceType::MELKA ? 0xD0000000 : 0;
    return config;
}

// Returns "no exception" when the action completes. Exceptions of other types are not caught.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const VLAWGCompilerException& e) {
        return e.message();
    }
    return "no exception";
}

// Each line "var aN = N; var bN = aN;" costs one instruction word.
std::string straightLineProgram(int lines)
{
    std::string program;
    for (int i = 0; i < lines; ++i) {
        // Each i yields the two declarations of one line pair.
        program += "var a" + std::to_string(i) + " = " + std::to_string(i) + ";\nvar b" + std::to_string(i) +
                   " = a" + std::to_string(i) + ";\n";
    }
    return program;
}

TEST(AWGCompiler, FifoPlayModeMustMatchTheTarget)
{
    AWGCompilerConfig veska = configFor(AwgDeviceType::VESKA);
    veska.fifoPlayMode = false;
    AWGCompilerImpl withoutFifo(veska);
    EXPECT_EQ(messageOf([&] { withoutFifo.compile(""); }), "FIFO play mode is required on device type 'VESKA'");
    // The refusal leaves nothing in the report.
    EXPECT_EQ(withoutFifo.getReport(), "");

    AWGCompilerConfig lundeb = configFor(AwgDeviceType::LUNDEB);
    lundeb.fifoPlayMode = true;
    AWGCompilerImpl withFifo(lundeb);
    EXPECT_EQ(messageOf([&] { withFifo.compile(""); }), "FIFO play mode is not supported on device type 'LUNDEB'");
}

TEST(AWGCompiler, CompileErrorsLeaveTheirMessagesInTheReport)
{
    const AWGCompilerConfig config = configFor(AwgDeviceType::MELKA);
    AWGCompilerImpl driver(config);
    EXPECT_NE(messageOf([&] { driver.compile("var x = 1;\nvar y = ;\n"); }), "no exception");
    EXPECT_EQ(driver.getReport().rfind("Compiler Error (line: 2): ", 0), 0u) << driver.getReport();
}

TEST(AWGCompiler, ProgramMayFillTheTargetsMemoryExactly)
{
    const AWGCompilerConfig config = configFor(AwgDeviceType::MELKA);
    // The words around the program's own.
    AWGCompilerImpl probe(config);
    probe.compile(straightLineProgram(10));
    // For example, if ten lines compile to 14 words, the overhead is 4 and the exact program has
    // 1020 lines, giving 1024 words.
    const int overhead = static_cast<int>(probe.getMachineCode().size()) - 10;

    AWGCompilerImpl exact(config);
    exact.compile(straightLineProgram(1024 - overhead));
    EXPECT_EQ(exact.getMachineCode().size(), 1024u);

    // One more line gives 1025 instructions, which is refused with the size report.
    AWGCompilerImpl over(config);
    EXPECT_EQ(messageOf([&] { over.compile(straightLineProgram(1025 - overhead)); }),
              "Compiler error while generating assembly");
    EXPECT_EQ(over.getReport(),
              "Compiler Error: program is too large to fit into memory - has 1025 instructions, maximum is 1024\n");
}

// The record texts are made only for the dump; with it, each word shows its
// record, and the record list released after the compile still gives the
// image its line table.
TEST(AWGCompiler, MachineCodeDumpOnRequestShowsEachRecord)
{
    AWGCompilerConfig config = configFor(AwgDeviceType::LUNDEB);
    config.debugFlags = AWGCompilerConfig::kDumpMachineCode;
    AWGCompilerImpl driver(config);
    ::testing::internal::CaptureStdout();
    driver.compile("var x = 5;\nvar y = x + 2;\n");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Generated machine code:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\taddi R1, R0, 5"), std::string::npos) << out;
    EXPECT_NE(out.find("\taddi R2, R1, 2"), std::string::npos) << out;

    std::string image;
    // writeElf after the dump still produces a non-empty image.
    driver.writeElf(image, "out.elf");
    EXPECT_FALSE(image.empty());
}

TEST(AWGCompiler, NothingToWriteBeforeACompile)
{
    const AWGCompilerConfig config = configFor(AwgDeviceType::MELKA);
    AWGCompilerImpl driver(config);
    std::string image;
    // Before any compile, writeElf throws and leaves the output string untouched.
    EXPECT_EQ(messageOf([&] { driver.writeElf(image, "output"); }), "nothing to write, empty input");
    EXPECT_TRUE(image.empty());
}

class WaveFolderDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // b.wave sits in a subfolder, E.CSV has an upper-case extension, and c.bin16 and d.dat
        // have other extensions. Together they show which files the loader takes.
        fs::create_directories(folder / "sub");
        std::ofstream(folder / "a.csv") << "0.5\n";
        std::ofstream(folder / "sub" / "b.wave", std::ios::binary).write("\xfc\x7f\x05\x00\x00", 5);
        std::ofstream(folder / "c.bin16") << "x";
        std::ofstream(folder / "d.dat") << "x";
        std::ofstream(folder / "E.CSV") << "0.5\n";
    }
    void TearDown() override { fs::remove_all(folder); }

    // unique_path replaces each % with a random hex digit, so runs do not share a folder.
    fs::path folder = fs::temp_directory_path() / fs::unique_path("ordo-driver-%%%%-%%%%");
};

TEST_F(WaveFolderDriver, CsvWavesWaitForUseAndRawWavesAreReadNow)
{
    const AWGCompilerConfig config = configFor(AwgDeviceType::LUNDEB);
    AWGCompilerImpl driver(config);
    driver.loadWaveFiles({folder.string()});
    const WavetableFront& front = driver.getWavetableFront();

    // b is found in sub below, so loading descends into subfolders. The CSV is only registered by
    // path, and its samples stay empty until used.
    const auto csv = front.getWaveform(std::string("a"));
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->type, Waveform::eCSV);
    EXPECT_EQ(csv->fileName->name, (folder / "a.csv").string());
    EXPECT_TRUE(csv->signal.data.empty());

    const auto raw = front.getWaveform(std::string("b"));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, Waveform::eRAW);
    // The raw file is read at load time, giving two samples and one marker byte.
    EXPECT_EQ(raw->signal.length, 2u);
    EXPECT_EQ(raw->signal.markerBits, (std::vector<uint8_t>{1}));

    // E.CSV is not taken, so the extension match is case-sensitive.
    for (const char* ignored : {"c", "d", "E"}) {
        EXPECT_FALSE(front.hasWaveform(ignored)) << ignored;
    }
}

}  // namespace
}  // namespace velora
