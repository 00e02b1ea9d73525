/*
 * Drives makeCompileSettings with a device type, newline-separated options, an AWG index and a
 * JSON keyword string. It checks the resulting config fields, the wave folder and the wave file
 * list, and the refusals. A refused input throws an Exception with code 0x801F and a message
 * naming the bad argument. The refusal helper turns that into a string, so each case is a single
 * comparison.
 */
#include "driver/CompileSettings.hpp"

#include "support/Exception.hpp"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cmath>

namespace velora {
namespace {

TEST(CompileSettings, VeskaIsAFifoTargetWithItsSampleRateAndPagedMemory)
{
    // The lowercase "veska8" still gives VESKA. The options "me\npc\n" come out upper-cased as two
    // entries, and the trailing newline adds none.
    const CompileSettings settings = makeCompileSettings("veska8", "me\npc\n", 3, R"({"samplerate": 2.4e9})");
    const AWGCompilerConfig& config = settings.config;
    EXPECT_EQ(config.deviceType, AwgDeviceType::VESKA);
    EXPECT_EQ(config.sampleFormat, SampleFormat::eDASTRO16);
    EXPECT_EQ(config.sampleRate, 2.4e9);
    EXPECT_EQ(config.waveBase, 0x80000000u);
    EXPECT_TRUE(config.fifoPlayMode);
    EXPECT_TRUE(config.devicePropsFlag);
    EXPECT_EQ(config.awgIndex, 3);
    EXPECT_EQ(config.deviceOptions, (std::vector<std::string>{"ME", "PC"}));
    EXPECT_EQ(settings.elfFileName, "output");
    EXPECT_TRUE(settings.waveList.empty());
    // ME raises the image limit of a VESKA.
    EXPECT_EQ(settings.maxElfSize, 0x80000000u);
}

TEST(CompileSettings, OtherKindsHaveNoSampleRateAndNoFifoPlay)
{
    const CompileSettings melka = makeCompileSettings("MELKA", "", 0, "{}");
    EXPECT_EQ(melka.config.deviceType, AwgDeviceType::MELKA);
    EXPECT_TRUE(std::isnan(melka.config.sampleRate));
    EXPECT_FALSE(melka.config.fifoPlayMode);
    EXPECT_FALSE(melka.config.devicePropsFlag);

    const CompileSettings lundec = makeCompileSettings("LUNDEC", "", 0, R"({"sequencer": "Sg", "samplerate": null})");
    EXPECT_EQ(lundec.config.deviceType, AwgDeviceType::LUNDEC_SG);
    EXPECT_FALSE(lundec.config.fifoPlayMode);
    EXPECT_TRUE(lundec.config.devicePropsFlag);

    EXPECT_EQ(makeCompileSettings("LUNDEC", "", 0, R"({"sequencer": "qa"})").config.deviceType,
              AwgDeviceType::LUNDEA);
}

TEST(CompileSettings, WaveformsNameFilesInTheWaveFolder)
{
    const CompileSettings settings =
        makeCompileSettings("LUNDEB4", "", 0, R"({"wavepath": "/w", "waveforms": "a.csv;;b.wave;"})");
    EXPECT_EQ(settings.waveFolder, boost::filesystem::path("/w"));
    // Splitting "a.csv;;b.wave;" on semicolons gives four parts. Each empty part yields the bare
    // folder, so every field still produces an entry.
    EXPECT_EQ(settings.waveList, (std::vector<std::string>{"/w/a.csv", "/w", "/w/b.wave", "/w"}));

    // An empty string yields no entries, while a null value with a wave path below yields that
    // folder alone.
    EXPECT_TRUE(makeCompileSettings("LUNDEB4", "", 0, R"({"waveforms": ""})").waveList.empty());
    EXPECT_EQ(makeCompileSettings("LUNDEB4", "", 0, R"({"wavepath": "/w", "waveforms": null})").waveList,
              (std::vector<std::string>{"/w"}));
}

TEST(CompileSettings, NullWaveformsTakeTheDefaultFolderOnlyWhenItExists)
{
    const boost::filesystem::path folder = defaultWaveFolder();
    const bool exists = boost::filesystem::exists(folder);
    const CompileSettings settings = makeCompileSettings("LUNDEB4", "", 0, R"({"waveforms": null})");
    // The expected count depends on the machine: the default folder becomes the single entry only
    // when it is present on disk.
    EXPECT_EQ(settings.waveList.size(), exists ? 1u : 0u);
    EXPECT_EQ(settings.waveFolder, folder);
}

// The text of a refused setting, empty when it is accepted.
std::string refusal(const std::string& devtype, const std::string& options, uint64_t index, const std::string& json)
{
    // makeCompileSettings either returns or throws. Exceptions of other types escape this helper
    // and fail the test.
    try {
        makeCompileSettings(devtype, options, index, json);
    } catch (const Exception& e) {
        // Every refusal is expected to carry the same invalid-argument code.
        EXPECT_EQ(e.code().value(), 0x801F);
        return e.message();
    }
    return "";
}

TEST(CompileSettings, IndexMustFitASignedThirtyTwoBitInt)
{
    EXPECT_EQ(makeCompileSettings("MELKA", "", 0x7FFFFFFF, "{}").config.awgIndex, 0x7FFFFFFF);
    // 0x80000000 is one past 2147483647, so it is the first index refused. UINT64_MAX checks that
    // a value whose low 32 bits would wrap is refused as well.
    EXPECT_EQ(refusal("MELKA", "", 0x80000000u, "{}"), "'index' must be between 0 and 2147483647.");
    EXPECT_EQ(refusal("MELKA", "", UINT64_MAX, "{}"), "'index' must be between 0 and 2147483647.");
    // The keyword checks come first.
    EXPECT_EQ(refusal("MELKA", "", 0x80000000u, R"({"filename": 1})"), "'filename' must be a valid string.");
}

// A NUL would cut the text wherever it reaches a C string: a path would name
// another file, a message would lose its end.
TEST(CompileSettings, NulCharactersAreRefusedInNamesAndPaths)
{
    using namespace std::string_literals;
    // The s suffix makes a std::string literal that keeps the embedded NUL. A plain literal would
    // end at it.
    EXPECT_EQ(refusal("MEL\0KA"s, "", 0, "{}"), "'devtype' must not contain a null character.");
    EXPECT_EQ(refusal("MELKA", "ME\n\0XYZ"s, 0, "{}"), "'options' must not contain a null character.");
    EXPECT_EQ(refusal("MELKA", "", 0, R"({"filename": "a\u0000b"})"), "'filename' must not contain a null character.");
    EXPECT_EQ(refusal("MELKA", "", 0, R"({"wavepath": "/tmp\u0000/x"})"),
              "'wavepath' must not contain a null character.");
    EXPECT_EQ(refusal("MELKA", "", 0, R"({"waveforms": "a.csv;\u0000"})"),
              "'waveforms' must not contain a null character.");
}

TEST(CompileSettings, KeywordErrorsCarryTheInvalidArgumentCode)
{
    try {
        // A JSON array parses, but it is not an object, so the keyword arguments are refused.
        makeCompileSettings("MELKA", "", 0, "[]");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.code().value(), 0x801F);
        EXPECT_STREQ(e.what(), "Sequencer keyword arguments must be a valid JSON object.");
    }
}

}  // namespace
}  // namespace velora
