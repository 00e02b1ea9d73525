/*
 * Checks two driver helpers. padToWords extends an image with NUL bytes up to a multiple of four,
 * and makeExtraJson wraps a report and an image limit into one compact JSON object.
 */
#include "driver/CompileOrdo.hpp"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(CompileOrdo, ImagesArePaddedWithNulsToWholeWords)
{
    const struct {
        std::string image;
        std::string padded;
    } cases[] = {
        {"", ""},
        {"abcd", "abcd"},
        {"a", std::string("a\0\0\0", 4)},
        {"abcde", std::string("abcde\0\0\0", 8)},
        {"abcdef", std::string("abcdef\0\0", 8)},
        {"abcdefg", std::string("abcdefg\0", 8)},
    };
    // Each case is taken by value, so padding changes only the copy. For example, "abcde" has 5
    // bytes and gains three NULs to reach 8.
    for (auto c : cases) {
        padToWords(c.image);
        EXPECT_EQ(c.image, c.padded);
    }
}

TEST(CompileOrdo, ExtraIsCompactJsonOfReportAndImageLimit)
{
    EXPECT_EQ(makeExtraJson("", 0x80000000u), R"({"messages":"","maxelfsize":2147483648})");
    EXPECT_EQ(makeExtraJson("Warning (line: 2): \"x\"\n", 0xFFFFFFFFFFFFFFFFu),
              R"({"messages":"Warning (line: 2): \"x\"\n","maxelfsize":18446744073709551615})");
}

}  // namespace
}  // namespace velora
