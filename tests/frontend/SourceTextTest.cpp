/*
 * Tests that SourceText splits text into 1-based lines as std::getline does, keeps every byte
 * (NULs included) for the scanner in a buffer with two trailing NUL bytes, changes line ends only
 * through withNormalizedLineEnds, and agrees on long texts whichever of line or count is asked
 * first. SourceLines numbers the lines of appended texts in one 0-based run. It can point its last
 * text at the caller's bytes with borrowLast; ownAll or forgetBorrowed must then come before those
 * bytes are freed.
 */
#include "frontend/SourceText.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora {
namespace {

// Reference split: getline yields no line after a final newline, so "" gives none, "a\n" gives
// one, and a '\r' stays in its line.
std::vector<std::string> getlineSplit(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(SourceText, SplitsLinesAsGetlineDoes)
{
    // The last text is built with an explicit length of 5 so that its NUL byte is part of the text
    // and not its end.
    const std::vector<std::string> texts{"", "\n", "a", "a\n", "a\nb", "a\n\nb\n", "\n\n", "x;\r\n", std::string("a\0b\nc", 5)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const SourceText source(text);
        const auto expected = getlineSplit(text);
        ASSERT_EQ(source.lineCount(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(source.line(i + 1), expected[i]);
        }
        EXPECT_EQ(source.line(0), "");
        EXPECT_EQ(source.line(expected.size() + 1), "");
        EXPECT_EQ(source.text(), text);
    }
}

TEST(SourceText, TheScannerReadsTheWholeTextNulBytesIncluded)
{
    SourceText source(std::string("a;\0b;\nc", 7));
    // Seven bytes of text plus two padding NULs give 9; the plain "x;\n" below gives 3 + 2 = 5.
    EXPECT_EQ(source.scanBufferSize(), 9u);
    EXPECT_EQ(std::string(source.scanBuffer(), 9), std::string("a;\0b;\nc\0\0", 9));
    EXPECT_EQ(source.line(1), std::string_view("a;\0b;", 5));
    EXPECT_EQ(source.line(2), "c");

    SourceText plain("x;\n");
    EXPECT_EQ(plain.scanBufferSize(), 5u);
    EXPECT_EQ(std::string(plain.scanBuffer(), 5), std::string("x;\n\0\0", 5));
}

TEST(SourceText, NormalizesLineEndsOnRequest)
{
    EXPECT_EQ(SourceText::withNormalizedLineEnds("a\r\nb\rc\r\n").text(), "a\nb\rc\n");
    EXPECT_EQ(SourceText::withNormalizedLineEnds("a\rb").text(), "a\nb");
    // The plain constructor leaves a CR as it is.
    EXPECT_EQ(SourceText("a\rb").text(), "a\rb");
}

TEST(SourceText, ALongTextIsCountedAndSplitWhereverItsLinesAreAskedFirst)
{
    // 80,000 lines of CR LF: the copy is mapped in large pages, and so is
    // the index of line starts; a line asked for before the count, or the
    // count before any line, must agree either way.
    std::string text;
    for (int i = 0; i < 80000; ++i) {
        text += "var v" + std::to_string(i) + " = " + std::to_string(i) + ";\r\n";
    }
    text += "last";
    // The trailing "last" with no line end makes 80,001 lines, and 80,000 lines of at least 13
    // bytes pass the 1 MiB the assertion checks.
    const SourceText countedFirst = SourceText::withNormalizedLineEnds(text);
    ASSERT_GE(countedFirst.text().size(), std::size_t{1} << 20);
    EXPECT_EQ(countedFirst.lineCount(), 80001u);
    EXPECT_EQ(countedFirst.line(1), "var v0 = 0;");
    EXPECT_EQ(countedFirst.line(54321), "var v54320 = 54320;");
    EXPECT_EQ(countedFirst.line(80001), "last");
    EXPECT_EQ(countedFirst.line(80002), "");

    // A fresh copy asks for a line before the count, taking the other order through the index.
    const SourceText askedFirst = SourceText::withNormalizedLineEnds(text);
    EXPECT_EQ(askedFirst.line(80000), "var v79999 = 79999;");
    EXPECT_EQ(askedFirst.lineCount(), 80001u);
    EXPECT_EQ(askedFirst.text(), countedFirst.text());
}

TEST(SourceLines, AppendedTextsContinueTheNumbering)
{
    SourceLines lines;
    lines.append(SourceText("a\nb\n"));
    lines.append(SourceText(""));
    lines.append(SourceText("c"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "c");
    // The empty text adds no line, so "c" follows "b" at index 2, and index 3 lies past the end.
    EXPECT_EQ(lines[3], "");
}

// The borrowed lines must come from the caller's text, and once owned again
// they must survive it; a forgotten text has no lines.
TEST(SourceLines, ABorrowedTextReadsTheCallersBytesUntilItIsOwnedAgainOrForgotten)
{
    for (const bool ownsAgain : {true, false}) {
        SCOPED_TRACE(ownsAgain);
        SourceLines lines;
        lines.append(SourceText("first\n"));
        auto caller = std::make_unique<std::string>("x = 1;\ny = 2;\n");
        lines.append(SourceText::withNormalizedLineEnds(*caller));
        EXPECT_EQ(lines[2], "y = 2;");  // the line index exists before the borrow
        lines.borrowLast(*caller);
        EXPECT_EQ(lines.lastText().data(), caller->data());
        EXPECT_EQ(lines[1], "x = 1;");
        // Offset 7 skips "x = 1;\n", so the line must start inside the caller's string itself.
        EXPECT_EQ(lines[2].data(), caller->data() + 7);
        if (ownsAgain) {
            lines.ownAll();
        } else {
            lines.forgetBorrowed();
        }
        // Overwriting and freeing the caller's string shows that nothing still reads its bytes.
        std::fill(caller->begin(), caller->end(), '#');
        caller.reset();
        EXPECT_EQ(lines[0], "first");
        EXPECT_EQ(lines.lastText(), ownsAgain ? "x = 1;\ny = 2;\n" : "");
        EXPECT_EQ(lines.size(), ownsAgain ? 3u : 1u);
        EXPECT_EQ(lines[2], ownsAgain ? "y = 2;" : "");
        lines.forgetBorrowed();  // nothing borrowed is left: a no-op
        EXPECT_EQ(lines.size(), ownsAgain ? 3u : 1u);
    }
}

TEST(SourceText, OnlyTheSameTextCanBeBorrowed)
{
    SourceText text("abc");
    // A text of other content is refused with logic_error, and the SourceText keeps its own copy
    // unborrowed.
    EXPECT_THROW(text.borrow("abcd"), std::logic_error);
    EXPECT_FALSE(text.borrowed());
    EXPECT_EQ(text.text(), "abc");
}

}  // namespace
}  // namespace velora
