#include "support/TextCursor.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velora {
namespace {

// The cursor writes past the string's end into room it makes, so what
// counts is what the string holds once the cursor is gone: what was there,
// then exactly what was written, across growth of the string.
TEST(TextCursor, StringHoldsExactlyWhatWasWrittenAfterWhatItHeld)
{
    std::string out = "head:";
    std::string expected = out;
    {
        TextCursor cursor(out);
        for (int i = 0; i < 20000; ++i) {
            cursor.put(' ');
            cursor.putNumber(-i);
            cursor.put(',');
            cursor.putNumber(static_cast<uint32_t>(4294967295u - i));
            cursor.put(',');
            cursor.dropLast();
            cursor.fill(3, '.');
            cursor.put(std::string_view("ab"));
            expected += ' ' + std::to_string(-i) + ',' + std::to_string(4294967295u - i) + "...ab";
        }
        EXPECT_EQ(cursor.position(), expected.size());
    }
    EXPECT_EQ(out, expected);
}

TEST(TextCursor, NothingWrittenLeavesTheStringAsItWas)
{
    std::string out = "kept";
    {
        TextCursor cursor(out);
        EXPECT_EQ(cursor.position(), 4u);
    }
    EXPECT_EQ(out, "kept");
    std::string empty;
    {
        TextCursor cursor(empty);
        cursor.fill(0, ' ');
        cursor.put(std::string_view());
    }
    EXPECT_EQ(empty, "");
}

}  // namespace
}  // namespace velora
