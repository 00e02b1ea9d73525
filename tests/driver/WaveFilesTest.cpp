#include "driver/WaveFiles.hpp"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace velora {
namespace {

namespace fs = boost::filesystem;

TEST(WaveFiles, NameAndExtensionFromTheLastDot)
{
    const struct {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/w/a.csv", "a", ".csv"},       {"/w/a.b.wave", "a.b", ".wave"}, {"/w.d/noext", "noext", ""},
        {"/w/.bin", "", ".bin"},         {"A.CSV", "A", ".CSV"},          {"/w/x.", "x", "."},
    };
    for (const auto& c : cases) {
        const WaveFileName file = splitWaveFileName(c.path);
        EXPECT_EQ(file.name, c.name) << c.path;
        EXPECT_EQ(file.extension, c.extension) << c.path;
    }
}

TEST(WaveFiles, RawWordsAreFourteenBitSamplesAboveTwoMarkerBits)
{
    // 0x7FFC, 0x0000, 0x8000, 0x0005 and one odd byte.
    const std::string bytes("\xfc\x7f\x00\x00\x00\x80\x05\x00\x11", 9);
    const Signal signal = decodeRawWave(bytes);
    EXPECT_EQ(signal.length, 4u);
    EXPECT_EQ(signal.channels, 1);
    EXPECT_FALSE(signal.reserveOnly);
    EXPECT_EQ(signal.data, (std::vector<double>{32764 / 32767.0, 0.0, -32768 / 32767.0, 4 / 32767.0}));
    EXPECT_EQ(signal.marker, (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(signal.markerBits, (std::vector<uint8_t>{1}));

    EXPECT_EQ(decodeRawWave(std::string("\x03\x00\x02\x00\x01", 5)).length, 2u);
    EXPECT_EQ(decodeRawWave(std::string("\x03\x00\x02\x00", 4)).markerBits, (std::vector<uint8_t>{3}));
    EXPECT_EQ(decodeRawWave(std::string("\x04\x00", 2)).markerBits, (std::vector<uint8_t>{0}));
    const Signal empty = decodeRawWave("");
    EXPECT_EQ(empty.length, 0u);
    EXPECT_TRUE(empty.data.empty());
}

class WaveFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / fs::unique_path("ordo-waves-%%%%-%%%%");
        fs::create_directories(root / "sub");
        fs::create_directories(root / "cache" / "deeper");
        for (const char* file : {"a.csv", "sub/b.wave", "cache/index", "cache/deeper/kept.csv"}) {
            std::ofstream(root / file) << "0\n";
        }
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(WaveFolder, FoldersAreWalkedWithoutTheCacheFolderItself)
{
    std::ostringstream warnings;
    std::vector<std::string> files = collectWaveFiles({root.string()}, root / "sub" / ".." / "cache", warnings);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{(root / "a.csv").string(), (root / "cache/deeper/kept.csv").string(),
                                              (root / "sub/b.wave").string()}));
    EXPECT_EQ(warnings.str(), "");

    EXPECT_EQ(collectWaveFiles({root.string()}, "", warnings).size(), 4u);
}

TEST_F(WaveFolder, MissingEntriesWarnAndFilesKeepTheirOrder)
{
    std::ostringstream warnings;
    const std::string missing = (root / "nothere.csv").string();
    const std::string file = (root / "sub/b.wave").string();
    EXPECT_EQ(collectWaveFiles({file, missing, (root / "a.csv").string()}, "", warnings),
              (std::vector<std::string>{file, (root / "a.csv").string()}));
    EXPECT_EQ(warnings.str(), "Warning: waveform '" + missing + "' does not exist\n");
}

}  // namespace
}  // namespace velora
