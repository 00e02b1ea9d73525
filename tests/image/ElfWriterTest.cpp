/*
 * Tests for ElfWriter, which collects wave sections, code and named data sections and lays them
 * out as an ELF32 little-endian image. The image can be saved to a file, a stream, a string, or
 * memory obtained from a callback. Every image is read back with ElfReader to check section names,
 * types, flags and addresses, and the load segments built for waves and code. Wave sections get
 * ".wf_" names, and an optional zero gap in front of a wave gets a ".dd_" name. Sections and
 * segments keep the order in which they were added, and every form of save must give identical
 * bytes.
 */
#include "image/ElfReader.hpp"
#include "image/ElfWriter.hpp"
#include "image/RawWave.hpp"
#include "image/WaveformIR.hpp"
#include "support/DeviceConstants.hpp"

#include "ImageTestFolder.hpp"

#include <gtest/gtest.h>

#include <elf.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

namespace velora {
namespace {

using test::ImageTestFolder;

// Uses the shared_ptr aliasing constructor: the returned pointer points at the string's characters
// but owns the string. The bytes therefore stay alive as long as any copy of the pointer does.
std::shared_ptr<const char> sharedBytes(const std::string& bytes)
{
    auto owner = std::make_shared<std::string>(bytes);
    return std::shared_ptr<const char>(owner, owner->data());
}

// Takes the size from the byte count, so the section's size and bytes cannot disagree.
ElfWriter::WaveSection wave(const std::string& name, uint64_t address, uint64_t alignment, const std::string& bytes)
{
    ElfWriter::WaveSection section;
    section.name = name;
    section.globalAddress = address;
    section.alignment = alignment;
    section.size = bytes.size();
    section.bytes = sharedBytes(bytes);
    return section;
}

// A reserve-only section has a size but no bytes; its alignment is fixed at 64 here.
ElfWriter::WaveSection reserveOnly(const std::string& name, uint64_t address, uint64_t size)
{
    ElfWriter::WaveSection section;
    section.name = name;
    section.globalAddress = address;
    section.alignment = 64;
    section.size = size;
    section.reserveOnly = true;
    return section;
}

std::vector<std::string> sectionNames(const ElfReader& reader)
{
    std::vector<std::string> names;
    for (const ElfSection& section : reader.sections()) {
        names.push_back(section.name);
    }
    return names;
}

// An image with every kind of content: waves with and without a gap, a
// reserve-only wave in both placements, code and metadata.
void fillMixedImage(ElfWriter& writer)
{
    writer.setCodeBase(0x100000);
    // a covers 0x200000 up to 0x2003E8 (1000 bytes), and b's 3072-byte gap starts at 0x201000 -
    // 0xC00 = 0x200400, so the two segments do not overlap.
    writer.addWaveSection(wave("a", 0x200000, 64, std::string(1000, '\x11')), false, 0);
    writer.addWaveSection(wave("b", 0x201000, 64, std::string(256, '\x22')), false, 3072);
    // r is added with true and z with false, giving both placements of a reserve-only wave.
    writer.addWaveSection(reserveOnly("r", 0x300000, 4096), true, 0);
    writer.addWaveSection(reserveOnly("z", 0x310000, 128), false, 0);
    writer.addCode({0x11223344, 0x55667788, 0x99aabbcc});
    writer.addSection("source text", 11, ".c");
    writer.addSection(std::string("{\"k\":1}\n"), ".arguments");
}

TEST(ElfWriter, CodeOnlyImage)
{
    ImageTestFolder folder;
    // The constructor argument becomes the ELF header type: 2 here, and 3 in the cache-file test.
    ElfWriter writer(2);
    writer.setCodeBase(0x4000);
    writer.addCode({0x04030201, 0x08070605, 0x0c0b0a09});
    ASSERT_TRUE(writer.writeFile(folder.file("code.elf")));

    ElfReader reader(folder.file("code.elf"));
    EXPECT_EQ(reader.header().fileClass, ELFCLASS32);
    EXPECT_EQ(reader.header().encoding, ELFDATA2LSB);
    EXPECT_EQ(reader.header().osAbi, 0);
    EXPECT_EQ(reader.header().type, 2);
    EXPECT_EQ(reader.header().machine, 0);
    EXPECT_EQ(reader.header().entry, 0x4000u);
    // Index 0 is the empty null section and .shstrtab holds the section names; the added sections
    // follow them.
    EXPECT_EQ(sectionNames(reader), (std::vector<std::string>{"", ".shstrtab", ".text"}));

    ASSERT_NE(reader.codeSection(), nullptr);
    const ElfSection& text = *reader.codeSection();
    EXPECT_EQ(text.type, SHT_PROGBITS);
    EXPECT_EQ(text.flags, SHF_ALLOC | SHF_EXECINSTR);
    EXPECT_EQ(text.alignment, 64u);
    EXPECT_EQ(text.address, 0x4000u);
    // Each code word is stored little-endian, so 0x04030201 becomes the bytes 01 02 03 04.
    EXPECT_EQ(text.bytes(), std::string_view("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12));

    // One loadable, readable and executable segment covers exactly the 12 code bytes at the code
    // base.
    ASSERT_EQ(reader.segments().size(), 1u);
    const ElfSegment& segment = reader.segments()[0];
    EXPECT_EQ(segment.type, PT_LOAD);
    EXPECT_EQ(segment.flags, PF_R | PF_X);
    EXPECT_EQ(segment.virtualAddress, 0x4000u);
    EXPECT_EQ(segment.physicalAddress, 0x4000u);
    EXPECT_EQ(segment.alignment, 64u);
    EXPECT_EQ(segment.offset, text.offset);
    EXPECT_EQ(segment.fileSize, 12u);
    EXPECT_EQ(segment.memorySize, 12u);
}

TEST(ElfWriter, CacheFileTypeWithSectionsOnly)
{
    ImageTestFolder folder;
    ElfWriter writer(3);
    writer.addSection("3", 1, ".format");
    // An empty section is kept with size 0 rather than dropped.
    writer.addSection("", 0, ".empty");
    ASSERT_TRUE(writer.writeFile(folder.file("cache.wave")));

    ElfReader reader(folder.file("cache.wave"));
    EXPECT_EQ(reader.header().type, 3);
    EXPECT_EQ(reader.header().entry, 0u);
    // With no code or waves there is nothing to load, so there are no segments and the entry is 0.
    // Plain data sections get no address and no flags.
    EXPECT_TRUE(reader.segments().empty());
    EXPECT_EQ(reader.codeSection(), nullptr);
    const ElfSection& format = reader.getSection(".format");
    EXPECT_EQ(format.bytes(), "3");
    EXPECT_EQ(format.type, SHT_PROGBITS);
    EXPECT_EQ(format.flags, 0u);
    EXPECT_EQ(format.alignment, 4u);
    EXPECT_EQ(format.address, 0u);
    EXPECT_EQ(reader.getSection(".empty").size, 0u);
}

TEST(ElfWriter, WaveWithoutGapHasOnlyItsSamples)
{
    ImageTestFolder folder;
    ElfWriter writer(2);
    // The wave's own alignment, 32 here, is copied to both its section and its segment.
    writer.addWaveSection(wave("w", 0x8000, 32, "abcdefgh"), false, 0);
    ASSERT_TRUE(writer.writeFile(folder.file("w.elf")));

    ElfReader reader(folder.file("w.elf"));
    EXPECT_EQ(sectionNames(reader), (std::vector<std::string>{"", ".shstrtab", ".wf_w"}));
    const ElfSection& samples = reader.getSection(".wf_w");
    EXPECT_EQ(samples.type, SHT_PROGBITS);
    EXPECT_EQ(samples.flags, SHF_ALLOC);
    EXPECT_EQ(samples.alignment, 32u);
    EXPECT_EQ(samples.address, 0x8000u);
    EXPECT_EQ(samples.bytes(), "abcdefgh");
    ASSERT_EQ(reader.segments().size(), 1u);
    EXPECT_EQ(reader.segments()[0].flags, PF_R);
    EXPECT_EQ(reader.segments()[0].virtualAddress, 0x8000u);
    EXPECT_EQ(reader.segments()[0].alignment, 32u);
    EXPECT_EQ(reader.segments()[0].fileSize, 8u);
    ASSERT_EQ(reader.waveSections().size(), 1u);
    // waveSections returns pointers into the reader's own section list, so it yields the same
    // object getSection does.
    EXPECT_EQ(reader.waveSections()[0], &samples);
}

TEST(ElfWriter, GapBecomesZeroFilledSectionAtTheSegmentStart)
{
    ImageTestFolder folder;
    ElfWriter writer(2);
    // The wave sits at 0x2000, so the 3072-byte gap puts ".dd_second" at 0x2000 - 0xC00 = 0x1400.
    // One segment starting there holds both, 3072 + 100 = 3172 bytes in the file and in memory.
    writer.addWaveSection(wave("second", 0x1000 + 4096, 64, std::string(100, '\x7f')), false, 3072);
    ASSERT_TRUE(writer.writeFile(folder.file("gap.elf")));

    ElfReader reader(folder.file("gap.elf"));
    EXPECT_EQ(sectionNames(reader), (std::vector<std::string>{"", ".shstrtab", ".dd_second", ".wf_second"}));
    const ElfSection& gap = reader.getSection(".dd_second");
    EXPECT_EQ(gap.type, SHT_PROGBITS);
    EXPECT_EQ(gap.flags, SHF_ALLOC);
    EXPECT_EQ(gap.alignment, 64u);
    EXPECT_EQ(gap.bytes(), std::string(3072, '\0'));
    EXPECT_EQ(gap.address, 0x1000u + 4096 - 3072);
    EXPECT_EQ(reader.getSection(".wf_second").address, 0x1000u + 4096);

    ASSERT_EQ(reader.segments().size(), 1u);
    const ElfSegment& segment = reader.segments()[0];
    EXPECT_EQ(segment.virtualAddress, 0x1000u + 4096 - 3072);
    EXPECT_EQ(segment.offset, gap.offset);
    EXPECT_EQ(segment.fileSize, 3072u + 100);
    EXPECT_EQ(segment.memorySize, 3072u + 100);
}

TEST(ElfWriter, ReserveOnlyWaveTakesMemoryButNoFileBytesWhenMapped)
{
    ImageTestFolder folder;
    ElfWriter writer(2);
    // With true, a reserve-only wave becomes SHT_NOBITS and its segment has 4096 bytes in memory
    // but none in the file. With false, it is written as 256 zero bytes in a PROGBITS section.
    writer.addWaveSection(reserveOnly("mapped", 0x20000, 4096), true, 0);
    writer.addWaveSection(reserveOnly("absolute", 0x40000, 256), false, 0);
    ASSERT_TRUE(writer.writeFile(folder.file("reserve.elf")));

    ElfReader reader(folder.file("reserve.elf"));
    const ElfSection& mapped = reader.getSection(".wf_mapped");
    EXPECT_EQ(mapped.type, SHT_NOBITS);
    EXPECT_EQ(mapped.flags, SHF_ALLOC);
    EXPECT_EQ(mapped.address, 0x20000u);
    EXPECT_EQ(mapped.size, 4096u);
    EXPECT_TRUE(mapped.bytes().empty());
    const ElfSection& absolute = reader.getSection(".wf_absolute");
    EXPECT_EQ(absolute.type, SHT_PROGBITS);
    EXPECT_EQ(absolute.bytes(), std::string(256, '\0'));

    ASSERT_EQ(reader.segments().size(), 2u);
    EXPECT_EQ(reader.segments()[0].virtualAddress, 0x20000u);
    EXPECT_EQ(reader.segments()[0].fileSize, 0u);
    EXPECT_EQ(reader.segments()[0].memorySize, 4096u);
    EXPECT_EQ(reader.segments()[1].fileSize, 256u);
    EXPECT_EQ(reader.segments()[1].memorySize, 256u);
}

TEST(ElfWriter, SectionsAndSegmentsKeepTheOrderOfAdding)
{
    ImageTestFolder folder;
    ElfWriter writer(2);
    fillMixedImage(writer);
    ASSERT_TRUE(writer.writeFile(folder.file("mixed.elf")));

    ElfReader reader(folder.file("mixed.elf"));
    // Waves come first in adding order, each gap directly before its wave, then code, then data
    // sections.
    EXPECT_EQ(sectionNames(reader), (std::vector<std::string>{"", ".shstrtab", ".wf_a", ".dd_b", ".wf_b", ".wf_r",
                                                               ".wf_z", ".text", ".c", ".arguments"}));
    std::vector<uint64_t> starts;
    for (const ElfSegment& segment : reader.segments()) {
        starts.push_back(segment.virtualAddress);
    }
    // Code is added after the waves, so its segment at 0x100000 comes last although its address is
    // the lowest. b's segment starts at its gap, 0x200400.
    EXPECT_EQ(starts, (std::vector<uint64_t>{0x200000, 0x201000 - 3072, 0x300000, 0x310000, 0x100000}));
    EXPECT_EQ(reader.header().entry, 0x100000u);
    EXPECT_EQ(reader.getSection(".c").bytes(), "source text");
    EXPECT_EQ(reader.getSection(".arguments").bytes(), "{\"k\":1}\n");
    EXPECT_EQ(reader.getSection(".wf_a").bytes(), std::string(1000, '\x11'));
    EXPECT_EQ(reader.getSection(".wf_b").bytes(), std::string(256, '\x22'));
}

// The stream and string forms lay the file out themselves; libelf's own save
// to a file is the reference they must match byte for byte.
TEST(ElfWriter, EverySaveGivesTheSameBytes)
{
    ImageTestFolder folder;
    ElfWriter writer(2);
    fillMixedImage(writer);
    ASSERT_TRUE(writer.writeFile(folder.file("mixed.elf")));
    const std::string reference = ImageTestFolder::read(folder.file("mixed.elf"));

    std::ostringstream stream;
    ASSERT_TRUE(writer.write(stream));
    // The string starts non-empty to show that write replaces its content rather than appending to
    // it.
    std::string text = "earlier content";
    ASSERT_TRUE(writer.write(text));
    EXPECT_EQ(stream.str(), reference);
    EXPECT_EQ(text, reference);

    // Saving again gives the same image: nothing is consumed by a save.
    std::ostringstream again;
    ASSERT_TRUE(writer.write(again));
    EXPECT_EQ(again.str(), reference);
}

// Memory the caller gives holds whatever it held before: every byte of the
// image, the zeros of gaps and padding included, must be written there.
TEST(ElfWriter, SaveIntoGivenMemorySetsEveryByte)
{
    ElfWriter writer(2);
    fillMixedImage(writer);
    std::string reference;
    ASSERT_TRUE(writer.write(reference));

    std::string memory;
    std::size_t asked = 0;
    // The callback is given the image size and returns memory of that size. Filling that memory
    // with 0xa5 first means any byte the writer skipped would differ from the reference.
    ASSERT_TRUE(writer.write([&](std::size_t size) {
        asked = size;
        memory.assign(size, '\xa5');
        return memory.data();
    }));
    EXPECT_EQ(asked, reference.size());
    EXPECT_EQ(memory, reference);
}

// Lent sections are read where they lie when the image is written, and give
// the bytes copied sections give, an empty one included.
TEST(ElfWriter, LentSectionsGiveTheImageOfCopiedOnes)
{
    const std::vector<uint32_t> words{0x11223344, 0x55667788};
    std::string source = "source text";
    const std::string empty;
    // Borrowed code and sections are not copied; the writer reads them at each save, so they must
    // outlive every save.
    auto fill = [&](ElfWriter& writer, bool lend) {
        writer.setCodeBase(0x100000);
        if (lend) {
            writer.borrowCode(words);
            writer.borrowSection(source, ".c");
            writer.borrowSection(empty, ".asm");
        } else {
            writer.addCode(words);
            writer.addSection(source.data(), source.size(), ".c");
            writer.addSection(empty.data(), empty.size(), ".asm");
        }
    };
    ElfWriter copied(2);
    fill(copied, false);
    ElfWriter lent(2);
    fill(lent, true);
    std::string reference;
    ASSERT_TRUE(copied.write(reference));
    std::string image;
    ASSERT_TRUE(lent.write(image));
    EXPECT_EQ(image, reference);

    // The lent text is read at the save, not when it was added.
    source[0] = 'S';
    ASSERT_TRUE(lent.write(image));
    EXPECT_NE(image.find("Source text"), std::string::npos);
}

TEST(ElfWriter, FailuresAreReportedThroughTheResult)
{
    ImageTestFolder folder;
    ElfWriter writer(2);
    writer.addCode({1});
    // Each failure is a false return, not an exception: a missing folder, a stream already in a
    // bad state, and a code base of 2^32. The last is a 32-byte wave at 0xFFFFFFF0, whose end,
    // 0x100000010, is past the 32-bit range.
    EXPECT_FALSE(writer.writeFile(folder.file("no/such/folder/out.elf")));

    std::ostringstream failing;
    failing.setstate(std::ios::badbit);
    EXPECT_FALSE(writer.write(failing));

    ElfWriter beyond32Bits(2);
    beyond32Bits.setCodeBase(uint64_t{1} << 32);
    beyond32Bits.addCode({1});
    std::string out;
    EXPECT_FALSE(beyond32Bits.write(out));

    ElfWriter waveBeyond32Bits(2);
    waveBeyond32Bits.addWaveSection(wave("w", 0xFFFFFFF0, 16, std::string(32, 'x')), false, 0);
    EXPECT_FALSE(waveBeyond32Bits.write(out));
}

// The device constants are built once and shared by every call; each wave is placed at the given
// address with 256-byte alignment.
std::shared_ptr<WaveformIR> placedWave(const std::string& name, Signal signal, uint32_t address)
{
    static const DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    auto wave = std::make_shared<WaveformIR>(name, Waveform::eGEN, constants);
    wave->signal = std::move(signal);
    wave->globalAddress = address;
    wave->alignment = 256;
    return wave;
}

TEST(ElfWriter, AddWavePacksTheSignalForTheSampleFormat)
{
    ImageTestFolder folder;
    ElfWriter writer(2);
    // For BRENLO the expected words are 0x7FFF (1.0, marker 3), 0x8004 (-1.0, marker 0), 0x4001
    // (0.5, marker 1) and 0x0000, stored little-endian, giving 8 bytes.
    const Signal samples({1.0, -1.0, 0.5, 0.0}, {3, 0, 1, 0}, {1, 2});
    const auto brenlo = writer.addWave(placedWave("b", samples, 0x1000), SampleFormat::eBRENLO, false, 0);
    const auto dastro = writer.addWave(placedWave("d", samples, 0x2000), SampleFormat::eDASTRO16, true, 0);
    const auto mapped = writer.addWave(placedWave("r", Signal(1024, {0, 0}, ReserveOnly{}), 0x3000),
                                       SampleFormat::eDASTRO16, true, 0);
    // z is 16 zero samples of 2 bytes, so 32 bytes, preceded by a 256-byte ".dd_z" gap; its
    // segment therefore starts at 0x4000 - 256 = 0x3F00.
    const auto absolute = writer.addWave(placedWave("z", Signal(16, {0}, ReserveOnly{}), 0x4000),
                                         SampleFormat::eBRENLO, false, 256);
    EXPECT_EQ(brenlo->size(), 8u);
    EXPECT_EQ(mapped->size(), 4096u);  // two channels of 1024 samples
    ASSERT_TRUE(writer.writeFile(folder.file("waves.elf")));

    ElfReader reader(folder.file("waves.elf"));
    const auto bytesOf = [](const RawWave& raw) {
        return std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size());
    };
    EXPECT_EQ(reader.getSection(".wf_b").bytes(), bytesOf(*brenlo));
    EXPECT_EQ(reader.getSection(".wf_d").bytes(), bytesOf(*dastro));
    EXPECT_EQ(reader.getSection(".wf_b").bytes(), std::string_view("\xff\x7f\x04\x80\x01\x40\x00\x00", 8));
    EXPECT_EQ(reader.getSection(".wf_b").alignment, 256u);
    EXPECT_EQ(reader.getSection(".wf_r").type, SHT_NOBITS);
    EXPECT_EQ(reader.getSection(".wf_r").size, 4096u);
    EXPECT_EQ(reader.getSection(".wf_z").bytes(), std::string(32, '\0'));
    EXPECT_EQ(reader.getSection(".dd_z").bytes(), std::string(256, '\0'));
    ASSERT_EQ(reader.segments().size(), 4u);
    // Segment 2 belongs to the mapped reserve-only wave r, added third.
    EXPECT_EQ(reader.segments()[2].fileSize, 0u);
    EXPECT_EQ(reader.segments()[2].memorySize, 4096u);
    EXPECT_EQ(reader.segments()[3].virtualAddress, 0x4000u - 256);
}

// readelf (binutils) is an ELF reader that shares no code with libelf.
TEST(ElfWriter, IndependentReaderAcceptsTheImage)
{
    // The test is skipped, not failed, when readelf cannot be run.
    if (std::system("readelf --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "readelf is not installed";
    }
    ImageTestFolder folder;
    ElfWriter writer(2);
    fillMixedImage(writer);
    const std::string image = folder.file("mixed.elf");
    ASSERT_TRUE(writer.writeFile(image));

    // -W keeps long lines unwrapped, and 2>&1 brings readelf's warnings into the captured output
    // so the checks below see them.
    const std::string command = "readelf -W -h -S -l '" + image + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
        output.append(buffer.data(), n);
    }
    // Any warning or error readelf prints about the layout fails the test.
    EXPECT_EQ(output.find("Warning"), std::string::npos) << output;
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    EXPECT_NE(output.find("ELF32"), std::string::npos) << output;
    EXPECT_NE(output.find("little endian"), std::string::npos) << output;
    EXPECT_NE(output.find("Entry point address:               0x100000"), std::string::npos) << output;
    // The segment-to-section mapping pairs each wave's sections with its segment.
    EXPECT_NE(output.find("00     .wf_a"), std::string::npos) << output;
    EXPECT_NE(output.find("01     .dd_b .wf_b"), std::string::npos) << output;
    EXPECT_NE(output.find("02     .wf_r"), std::string::npos) << output;
    // 04 is the code segment, last because code was added after the four waves.
    EXPECT_NE(output.find("04     .text"), std::string::npos) << output;
    EXPECT_NE(output.find("NOBITS"), std::string::npos) << output;
}

}  // namespace
}  // namespace velora
