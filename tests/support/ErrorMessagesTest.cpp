#include "support/ErrorMessages.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using velora::ErrorMessages;

TEST(ErrorMessages, TextKeepsPlaceholders)
{
    EXPECT_EQ(ErrorMessages::text(0), "%1% command without valid register");
}

TEST(ErrorMessages, FormatsArgumentsAsStreamsDo)
{
    EXPECT_EQ(ErrorMessages::format(12, size_t{40000}, size_t{32768}),
              "program is too large to fit into memory - has 40000 instructions, maximum is 32768");
    EXPECT_EQ(ErrorMessages::format(5, 3000000000.0, 32), "value 3e+09 is out of range for 32 bits");
    EXPECT_EQ(ErrorMessages::format(256), "unexpected error");
    EXPECT_EQ(ErrorMessages::format(0, short{7}), "7 command without valid register");
}

TEST(ErrorMessages, FillsPlaceholdersInTemplateOrder)
{
    const std::string filled = ErrorMessages::format(99, 7, 3, "name");
    EXPECT_NE(filled.find("name"), std::string::npos);
    EXPECT_EQ(filled.find("%"), std::string::npos);
}

TEST(ErrorMessages, ArgumentCountMismatchesThrow)
{
    EXPECT_THROW(ErrorMessages::format(256, 1), boost::io::too_many_args);
    EXPECT_THROW(ErrorMessages::format(0), boost::io::too_few_args);
}

TEST(ErrorMessages, AbsentIdsThrowOutOfRange)
{
    for (int id : {47, 53, -1, 257}) {
        try {
            ErrorMessages::text(id);
            FAIL() << id;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid map<K, T> key");
        }
        EXPECT_THROW(ErrorMessages::format(id), std::out_of_range);
    }
}

TEST(ErrorMessages, CatalogueHoldsIdsZeroTo256WithoutGaps47And53)
{
    int count = 0;
    for (int id = 0; id <= 256; ++id) {
        try {
            ErrorMessages::text(id);
            ++count;
        } catch (const std::out_of_range&) {
            EXPECT_TRUE(id == 47 || id == 53) << id;
        }
    }
    EXPECT_EQ(count, 255);
}
