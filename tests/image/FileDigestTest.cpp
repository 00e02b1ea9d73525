/*
 * Tests for fileSha1, which hashes a file's bytes with SHA-1 into five 32-bit words, and for
 * sha1ToHex, which prints those words as hex text. A file that cannot be read hashes the same as
 * empty input.
 */
#include "image/FileDigest.hpp"

#include "ImageTestFolder.hpp"

#include <gtest/gtest.h>

namespace velora {
namespace {

using test::ImageTestFolder;

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Byte values repeat every 251 bytes, so byte 1024 holds 20 rather than repeating byte 0.
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

TEST(FileDigest, EmptyAndMissingFilesGiveTheDigestOfEmptyInput)
{
    ImageTestFolder folder;
    const std::string empty = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
    EXPECT_EQ(sha1ToHex(fileSha1(folder.write("empty", ""))), empty);
    EXPECT_EQ(sha1ToHex(fileSha1(folder.file("missing"))), empty);
    EXPECT_EQ(sha1ToHex(fileSha1(folder.path().string())), empty);  // a folder reads as nothing
}

TEST(FileDigest, HashesEveryByteAcrossTheBlockBoundary)
{
    ImageTestFolder folder;
    struct Case {
        std::size_t size;
        const char* digest;
    };
    // The sizes sit at, just past, and well past 1024 bytes; for each one, fileSha1Words must
    // agree with fileSha1.
    const Case cases[] = {
        {1024, "0ac28084ff74933d05123496dafd3791684d9b53"},
        {1025, "ca9fdc040579afc74c0e6314fee7af12bd5c4284"},
        {3000, "5e25a94c1eb80894140b670c6ae18f72d3358eec"},
    };
    EXPECT_EQ(sha1ToHex(fileSha1(folder.write("abc", "abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    for (const Case& c : cases) {
        const std::string path = folder.write("f" + std::to_string(c.size), pattern(c.size));
        EXPECT_EQ(sha1ToHex(fileSha1(path)), c.digest) << c.size << " bytes";
        EXPECT_EQ(fileSha1Words(path), fileSha1(path));
    }
}

TEST(FileDigest, WordsAreTheStateWordsMostSignificantByteFirst)
{
    ImageTestFolder folder;
    const std::vector<uint32_t> words = fileSha1(folder.write("abc", "abc"));
    // The first word equals the first eight hex digits of the text form.
    EXPECT_EQ(words, (std::vector<uint32_t>{0xa9993e36, 0x4706816a, 0xba3e2571, 0x7850c26c, 0x9cd0d89d}));
}

TEST(FileDigest, HexTextKeepsLeadingZerosOfEveryWord)
{
    // Every word is printed as exactly eight digits, so 0x1 becomes 00000001; an empty list gives
    // an empty string.
    EXPECT_EQ(sha1ToHex({0x1, 0xabc, 0x0, 0xffffffff, 0x00100000}),
              "0000000100000abc00000000ffffffff00100000");
    EXPECT_EQ(sha1ToHex({}), "");
}

}  // namespace
}  // namespace velora
