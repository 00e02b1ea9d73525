/*
 * Tests for ElfReader, which opens a 32-bit little-endian ELF image, throws ElfException for files
 * it refuses, and looks up sections by name, along with the code section and the wave sections.
 * Most tests write an image with ElfWriter into an ImageTestFolder and read it back. Others feed
 * in foreign, cut or damaged bytes to fix which input throws, which loads only in part, and the
 * exact message given.
 */
#include "image/ElfReader.hpp"
#include "image/ElfWriter.hpp"

#include "ImageTestFolder.hpp"

#include <gtest/gtest.h>

namespace velora {
namespace {

using test::ImageTestFolder;

// Returns the exception text, or "no error" when construction succeeds, so the messages for many
// inputs can be compared with one EXPECT_EQ.
std::string errorOf(const std::string& path)
{
    try {
        ElfReader reader(path);
    } catch (const ElfException& e) {
        return e.what();
    }
    return "no error";
}

TEST(ElfReader, FindsCodeAndWaveSectionsByName)
{
    ImageTestFolder folder;
    ElfWriter writer(2);
    writer.addSection("x", 1, ".w");
    writer.addCode({7});
    writer.addSection("a", 1, ".wf_a");
    writer.addSection("b", 1, ".wfb");
    writer.addSection("c", 1, ".wf");
    ASSERT_TRUE(writer.writeFile(folder.file("f.elf")));

    ElfReader reader(folder.file("f.elf"));
    ASSERT_NE(reader.codeSection(), nullptr);
    EXPECT_EQ(reader.codeSection()->name, ".text");
    std::vector<std::string> waves;
    for (const ElfSection* section : reader.waveSections()) {
        waves.push_back(section->name);
    }
    // ".w" is left out while ".wfb" and the bare ".wf" are kept, so wave sections are picked by
    // the ".wf" prefix alone and come back in file order.
    EXPECT_EQ(waves, (std::vector<std::string>{".wf_a", ".wfb", ".wf"}));
}

TEST(ElfReader, GetSectionReturnsTheFirstOfEqualNames)
{
    ImageTestFolder folder;
    ElfWriter writer(3);
    writer.addSection("first", 5, ".data");
    writer.addSection("second", 6, ".data");
    ASSERT_TRUE(writer.writeFile(folder.file("twice.elf")));

    ElfReader reader(folder.file("twice.elf"));
    EXPECT_EQ(reader.getSection(".data").bytes(), "first");
    try {
        // ".dat" is only a prefix of ".data", and lookup must not match it.
        reader.getSection(".dat");
        FAIL() << "a missing section must throw";
    } catch (const ElfException& e) {
        EXPECT_STREQ(e.what(), "ELF Exception: section '.dat' not found");
    }
}

TEST(ElfReader, RefusesWhatIsNotA32BitLittleEndianElfFile)
{
    ImageTestFolder folder;
    // Each header is the ELF magic with one byte changed: the class byte set to 64-bit, or the
    // data-encoding byte set to big-endian.
    const std::string elf64("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16);
    const std::string bigEndian("\x7f" "ELF\x01\x02\x01\0\0\0\0\0\0\0\0\0", 16);
    struct Case {
        std::string name;
        std::string bytes;
        bool create;
        std::string error;
    };
    const Case cases[] = {
        {"text.csv", "0.1,0.2\n", true, "not a valid ELF file"},
        {"short", "\x7f" "EL", true, "not a valid ELF file"},
        {"missing", "", false, "not a valid ELF file"},
        {"elf64", elf64, true, "unsupported"},
        {"big", bigEndian, true, "unsupported"},
        {"magic-only", "\x7f" "ELF", true, "unsupported"},
    };
    for (const Case& c : cases) {
        const std::string path = c.create ? folder.write(c.name, c.bytes) : folder.file(c.name);
        // No magic, a missing file or a cut magic gives the not-valid message with the path. The
        // magic followed by the wrong class or encoding, or by nothing at all, gives the
        // unsupported message with its trailing newline. isElfFile must be true only for the
        // second group.
        const std::string expected = c.error == "unsupported" ? "ELF Exception: Unsupported binary file format\n"
                                                              : "ELF Exception: '" + path + "' is not a valid ELF file";
        EXPECT_EQ(errorOf(path), expected) << c.name;
        EXPECT_EQ(isElfFile(path), c.error == "unsupported") << c.name;
    }
}

// A damaged file that still identifies itself as ELF32 little-endian loads
// with whatever could be read; the caller then finds sections missing.
TEST(ElfReader, DamagedFileLoadsWithoutItsSections)
{
    ImageTestFolder folder;
    ElfWriter writer(3);
    writer.addSection("payload", 7, ".format");
    ASSERT_TRUE(writer.writeFile(folder.file("whole.elf")));
    const std::string whole = ImageTestFolder::read(folder.file("whole.elf"));

    // 20 bytes ends inside the 52-byte ELF32 header, 60 ends just past it, and size - 10 loses
    // only the tail. None of them may throw, and .format must be missing each time.
    for (std::size_t keep : {std::size_t{20}, std::size_t{60}, whole.size() - 10}) {
        const std::string path = folder.write("cut" + std::to_string(keep), whole.substr(0, keep));
        std::unique_ptr<ElfReader> reader;
        ASSERT_NO_THROW(reader = std::make_unique<ElfReader>(path)) << keep;
        EXPECT_THROW(reader->getSection(".format"), ElfException) << keep;
    }
}

// Cache files are read back from disk, where anything may have happened to
// them: every single damaged byte ends in a loaded reader or an ElfException.
TEST(ElfReader, SurvivesEveryDamagedByte)
{
    ImageTestFolder folder;
    ElfWriter writer(3);
    writer.addCode({1, 2});
    writer.addSection("3", 1, ".format");
    writer.addSection(std::string(24, 'd'), ".data");
    std::string image;
    ASSERT_TRUE(writer.write(image));

    const std::string path = folder.file("damaged.elf");
    // Starting at 4 leaves the magic whole, so each of the three values at every later byte
    // reaches header and section parsing.
    for (std::size_t pos = 4; pos < image.size(); ++pos) {
        for (const char value : {'\0', '\x7f', '\xff'}) {
            std::string damaged = image;
            damaged[pos] = value;
            folder.write("damaged.elf", damaged);
            try {
                ElfReader reader(path);
                // Summing reads every byte each section claims, so a section that reaches outside
                // the data is actually touched.
                std::size_t total = 0;
                for (const ElfSection& section : reader.sections()) {
                    for (const char c : section.bytes()) {
                        total += static_cast<unsigned char>(c);
                    }
                }
                (void)total;
            } catch (const ElfException&) {
            }
        }
    }
}

TEST(ElfException, MessageNamesTheReason)
{
    EXPECT_STREQ(ElfException().what(), "ELF Exception");
    EXPECT_STREQ(ElfException("why").what(), "ELF Exception: why");
}

}  // namespace
}  // namespace velora
