/*
 * Pins ErrorMessages, a catalogue of message templates keyed by integer id, which format() fills
 * through Boost.Format using %N% placeholders. The tests check how arguments render and that wrong
 * argument counts raise Boost's own exceptions. They also check that absent ids raise
 * std::out_of_range, and that ids 0 to 256, except 47 and 53, exist and match the catalogue file
 * in the test data folder.
 */
#include "support/ErrorMessages.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

using velora::ErrorMessages;

TEST(ErrorMessages, TextKeepsPlaceholders)
{
    EXPECT_EQ(ErrorMessages::text(0), "%1% command without valid register");
}

TEST(ErrorMessages, FormatsArgumentsAsStreamsDo)
{
    EXPECT_EQ(ErrorMessages::format(12, size_t{40000}, size_t{32768}),
              "program is too large to fit into memory - has 40000 instructions, maximum is 32768");
    // Arguments are streamed with default settings, so 3000000000.0 prints as 3e+09 with six
    // significant digits.
    EXPECT_EQ(ErrorMessages::format(5, 3000000000.0, 32), "value 3e+09 is out of range for 32 bits");
    EXPECT_EQ(ErrorMessages::format(256), "unexpected error");
    EXPECT_EQ(ErrorMessages::format(0, short{7}), "7 command without valid register");
}

TEST(ErrorMessages, FillsPlaceholdersInTemplateOrder)
{
    // The template puts the third argument first, so the filled text starts with "name" even
    // though it was passed last.
    const std::string filled = ErrorMessages::format(99, 7, 3, "name");
    EXPECT_NE(filled.find("name"), std::string::npos);
    EXPECT_EQ(filled.find("%"), std::string::npos);
    EXPECT_EQ(filled, "name value 7 is larger than the maximum possible value 3, will be capped to 3");
    EXPECT_EQ(ErrorMessages::format(100, 5, "mode"), "mode value 5 must be 1 or 2");
}

TEST(ErrorMessages, ArgumentCountMismatchesThrow)
{
    // Boost.Format counts arguments against placeholders. Id 256 takes none, so one argument is
    // too many; id 0 takes one, so none is too few.
    EXPECT_THROW(ErrorMessages::format(256, 1), boost::io::too_many_args);
    EXPECT_THROW(ErrorMessages::format(0), boost::io::too_few_args);
}

TEST(ErrorMessages, AbsentIdsThrowOutOfRange)
{
    // Gaps inside the range and ids past either end must throw from both text() and format().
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
    // 257 ids from 0 to 256, less the two gaps, gives 255.
    EXPECT_EQ(count, 255);
}

TEST(ErrorMessages, EveryTemplateMatchesTheCatalogueFile)
{
    std::ifstream file(ORDO_TEST_DATA "/message_catalogue.txt");
    ASSERT_TRUE(file) << "missing message_catalogue.txt";
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        // Blank lines and lines that start with '#' are skipped; every other line is an id, a tab,
        // then the exact template text.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const int id = std::stoi(line.substr(0, tab));
        EXPECT_EQ(ErrorMessages::text(id), line.substr(tab + 1)) << "id " << id;
        ++checked;
    }
    // There is one line per present id, so the file and the catalogue must stay the same size.
    EXPECT_EQ(checked, 255);
}

// Boost.Format would misread any stray '%', and a skipped or repeated number
// would make format() throw for callers that pass the right arguments.
TEST(ErrorMessages, PlaceholdersAreNumberedOnceFromOne)
{
    for (int id = 0; id <= 256; ++id) {
        if (id == 47 || id == 53) {
            continue;
        }
        const std::string& text = ErrorMessages::text(id);
        std::multiset<int> numbers;
        // Each '%' must open a "%N%" with N from 1 to 4, so the search resumes three characters
        // on; a lone or literal '%' fails the assertion.
        for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 3)) {
            ASSERT_TRUE(at + 2 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '4' && text[at + 2] == '%')
                << "id " << id << ": " << text;
            numbers.insert(text[at + 1] - '0');
        }
        // The sorted numbers must read 1, 2, 3 and so on, which rules out both gaps and repeats:
        // {1,3} fails at 3 and {1,1} fails at the second 1.
        int expected = 1;
        for (const int n : numbers) {
            EXPECT_EQ(n, expected++) << "id " << id << ": " << text;
        }
    }
}

TEST(ErrorMessages, ArgumentsRenderAsDefaultStreams)
{
    EXPECT_EQ(ErrorMessages::format(0, 1800000000.0), "1.8e+09 command without valid register");
    EXPECT_EQ(ErrorMessages::format(0, 0.25), "0.25 command without valid register");
    EXPECT_EQ(ErrorMessages::format(0, 12.0), "12 command without valid register");
    EXPECT_EQ(ErrorMessages::format(0, static_cast<unsigned short>(65535)), "65535 command without valid register");
    EXPECT_EQ(ErrorMessages::format(0, std::string("addr")), "addr command without valid register");
    // The largest size_t prints in full, and a negative short keeps its sign.
    EXPECT_EQ(ErrorMessages::format(12, std::size_t{18446744073709551615u}, 4u),
              "program is too large to fit into memory - has 18446744073709551615 instructions, maximum is 4");
    EXPECT_EQ(ErrorMessages::format(4, "ld", 3, short{-2}, 1u),
              "instruction ld (opcode 3) expects at least -2 argument(s), 1 argument(s) given");
}

TEST(ErrorMessages, FormatErrorsKeepBoostTexts)
{
    try {
        ErrorMessages::format(256, 1);
        FAIL();
    } catch (const boost::io::too_many_args& e) {
        EXPECT_STREQ(e.what(), "boost::too_many_args: format-string referred to fewer arguments than were passed");
    }
    try {
        ErrorMessages::format(1, 1);
        FAIL();
    } catch (const boost::io::too_few_args& e) {
        EXPECT_STREQ(e.what(), "boost::too_few_args: format-string referred to more arguments than were passed");
    }
}
