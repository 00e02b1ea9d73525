/*
 * Checks formatFieldsWithinLimit, which accepts any number up to 1024 but refuses one beyond it
 * that sits inside a % directive, whether as width, precision, position or a |...| field. Digits
 * outside directives, "%%" escapes and a trailing lone "%" never count, and numbers too large for
 * 32 or 64 bits are refused too.
 */
#include "builtins/FormatFieldLimit.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace velora;

TEST(FormatFieldLimit, RefusesOnlyNumbersInsideDirectivesBeyondTheLimit)
{
    const struct {
        std::string format;
        bool within;
    } cases[] = {
        {"plain 300000000 text", true},
        {"%1% and %2%", true},
        {"%1%300000000 items", true},
        {"100%% 300000000", true},
        {"%1024d %.1024f %|1024t|", true},
        {"%1025d", false},
        {"%.1025f", false},
        {"%1$300000000d", false},
        {"%|300000000t|x", false},
        {"%|=2000|", false},
        {"%-+ #02000d", false},
        {"%99999999999999999999999999d", false},
        {"%4294967297%", false},
        {"ends in %", true},
    };
    // The format is streamed with each failure so the failing case can be told apart.
    for (const auto& c : cases) {
        EXPECT_EQ(formatFieldsWithinLimit(c.format), c.within) << c.format;
    }
}
