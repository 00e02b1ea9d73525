/*
 * Builds small wave tables and places them into an ELF image through the absolute or mapped
 * writer. The image is written to a temporary file and read back to check section names, sizes,
 * padding bytes and segment addresses. The fixture holds the device constants, config and wave
 * manager that wave(), place() and useKind() share. useKind must run before wave() so each wave
 * gets the constants of the chosen kind. TearDown deletes the temporary file.
 */
#include "driver/ElfWavePlacement.hpp"

#include "image/ElfReader.hpp"
#include "image/ElfWriter.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableIR.hpp"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

namespace velora {
namespace {

namespace fs = boost::filesystem;

// The ELF section type of a section that occupies no bytes in the file.
constexpr uint32_t kSectionNobits = 8;

class WavePlacement : public ::testing::Test {
protected:
    void TearDown() override { fs::remove(path); }

    // Registers a generated wave with the manager and returns it, so a test can list it among the
    // used waves. Passing load false marks a wave that absolute placement is expected to leave
    // out.
    std::shared_ptr<WaveformIR> wave(const std::string& name, Signal signal, uint32_t address, int32_t index,
                                     bool load = true)
    {
        auto result = std::make_shared<WaveformIR>(name, Waveform::eGEN, constants);
        result->signal = std::move(signal);
        result->globalAddress = address;
        result->waveIndex = index;
        result->load = load;
        waves.add(result);
        return result;
    }

    // Places the used waves, adds one code word and reads the image back.
    std::unique_ptr<ElfReader> place(const WavetableIR::WaveList& used, bool mapped)
    {
        // The config's unsigned waveBase is narrowed to int32, so a base above 0x7FFFFFFF, such as
        // 0xD0000000, wraps to a negative value here.
        WavetableIR table(waves, constants, static_cast<int32_t>(config.waveBase), 0, {}, {});
        table.setUsedWaveforms(used);
        ElfWriter writer(2);
        writer.setCodeBase(config.waveBase);
        if (mapped) {
            writeWavesToElfMapped(config, table, writer);
        } else {
            writeWavesToElfAbsolute(config, table, writer);
        }
        // One code word gives the image its .text section, which comes last in every expected
        // list.
        writer.addCode({0});
        EXPECT_TRUE(writer.writeFile(path.string()));
        return std::make_unique<ElfReader>(path.string());
    }

    static std::vector<std::string> sectionNames(const ElfReader& reader)
    {
        std::vector<std::string> names;
        for (const ElfSection& section : reader.sections()) {
            // The unnamed null section and the section-name table are skipped, so the list shows
            // only placed waves, gaps and code.
            if (!section.name.empty() && section.name != ".shstrtab") {
                names.push_back(section.name);
            }
        }
        return names;
    }

    void useKind(AwgDeviceType kind, uint32_t waveBase, SampleFormat format)
    {
        constants = getDeviceConstants(kind);
        config.deviceType = kind;
        config.waveBase = waveBase;
        config.sampleFormat = format;
    }

    DeviceConstants constants = getDeviceConstants(AwgDeviceType::MELKA);
    AWGCompilerConfig config;
    WavetableManager<WaveformIR> waves;
    // unique_path replaces each % with a random hex digit, so concurrent runs do not share one
    // file.
    fs::path path = fs::temp_directory_path() / fs::unique_path("ordo-placement-%%%%-%%%%.elf");
};

TEST_F(WavePlacement, AbsoluteGapsAreRoundedDownToTheAlignment)
{
    useKind(AwgDeviceType::MELKA, 0xD0000000, SampleFormat::eBRENLO);
    // 500 samples are 1000 bytes: the second wave lies 3096 bytes after the
    // end of the first, which becomes a 3072-byte gap.
    const auto second = wave("second", Signal(std::vector<double>(32, 0.5), 1), 0xD0001000, 0);
    const auto unloaded = wave("unloaded", Signal(std::vector<double>(32, 0.5), 1), 0xD0002000, 2, false);
    const auto empty = wave("empty", Signal(std::vector<double>{}, 1), 0xD0003000, 3);
    const auto first = wave("first", Signal(std::vector<double>(500, 1.0), 1), 0xD0000000, 1);
    // The used list is not in address order, but the expected sections are. The unloaded wave is
    // left out, and the empty wave produces no section.
    const auto reader = place({second, unloaded, empty, first}, false);

    EXPECT_EQ(sectionNames(*reader), (std::vector<std::string>{".wf_first", ".dd_second", ".wf_second", ".text"}));
    EXPECT_EQ(reader->getSection(".wf_first").size, 1000u);
    EXPECT_EQ(reader->getSection(".wf_first").bytes().substr(0, 2), std::string("\xfc\x7f", 2));
    const ElfSection& gap = reader->getSection(".dd_second");
    EXPECT_EQ(gap.size, 3072u);
    EXPECT_EQ(gap.bytes(), std::string(3072, '\0'));
    ASSERT_EQ(reader->segments().size(), 3u);
    EXPECT_EQ(reader->segments()[0].virtualAddress, 0xD0000000u);
    // The gap section starts 3072 bytes before the second wave, so it ends exactly where that wave
    // begins.
    EXPECT_EQ(reader->segments()[1].virtualAddress, 0xD0001000u - 3072);
    EXPECT_EQ(reader->segments()[1].fileSize, 3072u + 64u);
    // The 3096-byte distance is rounded down to a multiple of this 64-byte alignment, 48 × 64 =
    // 3072. The segment therefore holds the gap plus the 32-sample wave's 64 bytes.
    EXPECT_EQ(reader->segments()[1].alignment, 64u);
    EXPECT_EQ(reader->getSection(".wf_second").address, 0xD0001000u);
}

TEST_F(WavePlacement, AbsoluteWaveOverlappingThePreviousGetsNoGap)
{
    useKind(AwgDeviceType::MELKA, 0xD0000000, SampleFormat::eBRENLO);
    const auto first = wave("first", Signal(std::vector<double>(64, 0.0), 1), 0xD0000000, 0);
    // The first wave's 64 samples take 128 bytes and end at 0xD0000080, past the second wave's
    // start at 0xD0000040. The distance is negative, so no gap section is made.
    const auto second = wave("second", Signal(std::vector<double>(32, 0.0), 1), 0xD0000040, 1);
    const auto reader = place({first, second}, false);
    EXPECT_EQ(sectionNames(*reader), (std::vector<std::string>{".wf_first", ".wf_second", ".text"}));
}

TEST_F(WavePlacement, MappedWavesFollowTheIndexAndReserveOnlyWavesTakeNoFileBytes)
{
    useKind(AwgDeviceType::LUNDEB, 0, SampleFormat::eDASTRO16);
    const auto later = wave("later", Signal(std::vector<double>(32, 1.0), 1), 0x2000, 1);
    // A reserve-only wave becomes a section with no file bytes. Its segment below has a memory
    // size of 4096 but a file size of 0.
    const auto reserved = wave("reserved", Signal(1024, std::vector<uint8_t>{0, 0}, ReserveOnly{}), 0x0, 0);
    // Mapped placement writes every used wave, loaded or not.
    const auto reader = place({later, reserved}, true);

    // Mapped placement follows the wave index, so "reserved" (index 0) comes before "later" (index
    // 1), even though it is listed second.
    EXPECT_EQ(sectionNames(*reader), (std::vector<std::string>{".wf_reserved", ".wf_later", ".text"}));
    const ElfSection& nobits = reader->getSection(".wf_reserved");
    EXPECT_EQ(nobits.type, kSectionNobits);
    EXPECT_EQ(nobits.size, 4096u);
    ASSERT_EQ(reader->segments().size(), 3u);
    EXPECT_EQ(reader->segments()[0].fileSize, 0u);
    EXPECT_EQ(reader->segments()[0].memorySize, 4096u);
    // 16-bit samples without markers on Dastro16.
    EXPECT_EQ(reader->getSection(".wf_later").bytes().substr(0, 2), std::string("\xff\x7f", 2));
    // With a wave base of 0, the later wave sits at its own global address 0x2000.
    EXPECT_EQ(reader->segments()[1].virtualAddress, 0x2000u);
}

}  // namespace
}  // namespace velora
