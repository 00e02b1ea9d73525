/*
 * Checks that version strings parse into three unsigned parts, that packing a version into one
 * 32-bit word keeps its fields, and that the Python gate accepts an interpreter only when its
 * major and minor numbers match.
 */
#include "driver/PythonVersionGate.hpp"
#include "driver/Version.hpp"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(Version, FromStringTakesThreeUnsignedParts)
{
    const struct {
        const char* text;
        Version expected;
    } cases[] = {
        {"7.1", {7, 1, 0}},
        {"7.1.2", {7, 1, 2}},
        {"7.1.2.9", {7, 1, 2}},
        {"7", {7, 0, 0}},
        {"7.x.1", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"7..1", {0, 0, 0}},
        {"7.-1.0", {0, 0, 0}},
        {"7.+1.0", {0, 0, 0}},
        {"7. 1.0", {0, 0, 0}},
        {"18446744073709551616.0.0", {0, 0, 0}},
        {"18446744073709551615.0.0", {18446744073709551615u, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Version::fromString(c.text), c.expected) << c.text;
    }
}

TEST(Version, PackedKeepsTheLowSixteenBitsOfTheRevision)
{
    EXPECT_EQ((Version{1, 2, 3}.packed()), 0x1020003u);
    // Only the revision's low 16 bits survive. For {1, 2, 0x12345} that gives 0x01000000 |
    // 0x020000 | 0x2345 = 0x1022345.
    EXPECT_EQ((Version{1, 2, 0x12345}.packed()), 0x1022345u);
    // The major number keeps only 8 bits, so 0x1FF comes out as 0xFF in the top byte.
    EXPECT_EQ((Version{0x1FF, 0, 0}.packed()), 0xFF000000u);
}

TEST(Version, OwnVersionIsTheReleaseVersion)
{
    EXPECT_EQ(ownVersion(), Version::fromString(ORDO_VERSION));
    EXPECT_NE(ownVersion(), Version{});
}

TEST(PythonVersionGate, AcceptsOnlyTheMinorVersionBuiltFor)
{
    EXPECT_FALSE(pythonVersionMismatch("3.10", "3.10.12 (main, Jun 11 2023) [GCC 12.2.0]"));
    EXPECT_FALSE(pythonVersionMismatch("3.10", "3.10"));
    EXPECT_FALSE(pythonVersionMismatch("3.10", "3.10+"));
    // "3.100.0" and "3.1" are refused, so the match is on whole numbers rather than on a text
    // prefix.
    for (const char* version : {"3.9.18", "3.11.2", "3.100.0", "3.1", ""}) {
        EXPECT_EQ(pythonVersionMismatch("3.10", version),
                  std::string("Python version mismatch: module was compiled for Python 3.10, but the interpreter "
                              "version is incompatible: ") +
                      version + ".")
            << version;
    }
}

}  // namespace
}  // namespace velora
