#include "asm/AsmValues.hpp"
#include "support/CopiedPtr.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace velora;

namespace {

std::vector<AsmValue> contents(const AsmValues& values)
{
    return {values.begin(), values.end()};
}

}  // namespace

// A value is one word holding a number and its kind, or a text's pointer:
// the extremes of both number kinds, zero and texts must keep their kind,
// read back unchanged and equal only themselves.
TEST(AsmValue, KeepsEveryNumberAndTextApart)
{
    struct Case {
        AsmValue value;
        AsmValue::Kind kind;
        int32_t asInt;
        std::string text;
    };
    const std::vector<Case> cases = {
        {AsmValue(uint32_t{0}), AsmValue::eUNSIGNED, 0, "0"},
        {AsmValue(int32_t{0}), AsmValue::eSIGNED, 0, "0"},
        {AsmValue(uint32_t{0xFFFFFFFFu}), AsmValue::eUNSIGNED, -1, "4294967295"},
        {AsmValue(int32_t{-1}), AsmValue::eSIGNED, -1, "-1"},
        {AsmValue(std::numeric_limits<int32_t>::min()), AsmValue::eSIGNED, std::numeric_limits<int32_t>::min(),
         "-2147483648"},
        {AsmValue(uint32_t{7}), AsmValue::eUNSIGNED, 7, "7"},
        {AsmValue(""), AsmValue::eTEXT, -1, ""},
        {AsmValue("label"), AsmValue::eTEXT, -1, "label"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const AsmValue& value = cases[i].value;
        EXPECT_EQ(value.kind(), cases[i].kind);
        EXPECT_EQ(value.asInt(), cases[i].asInt);
        EXPECT_EQ(value.toString(), cases[i].text);
        EXPECT_EQ(value.text(), value.isText() ? cases[i].text : "");
        for (std::size_t j = 0; j < cases.size(); ++j) {
            EXPECT_EQ(value == cases[j].value, i == j) << j;
        }
        // Copies and moves keep the value; a moved-from text is the empty one.
        AsmValue copy = value;
        EXPECT_EQ(copy, value);
        AsmValue moved = std::move(copy);
        EXPECT_EQ(moved, value);
        if (value.isText()) {
            EXPECT_EQ(copy, AsmValue(""));  // NOLINT(bugprone-use-after-move): the moved-from state is the point
        }
    }
}

// The list keeps one value inside itself and moves to the heap at the
// second: every count must read back the same, texts included.
TEST(AsmValues, ReadsBackWhatWasAddedForEveryCount)
{
    const std::vector<std::vector<AsmValue>> cases = {
        {},
        {AsmValue(int32_t{-3})},
        {AsmValue("only text")},
        {AsmValue(uint32_t{1}), AsmValue("second")},
        {AsmValue("first"), AsmValue(int32_t{2}), AsmValue(uint32_t{3}), AsmValue(int32_t{4})},
    };
    for (const auto& added : cases) {
        SCOPED_TRACE(added.size());
        AsmValues values;
        for (const AsmValue& value : added) {
            values.emplace_back(value);
        }
        EXPECT_EQ(values.size(), added.size());
        EXPECT_EQ(values.empty(), added.empty());
        EXPECT_EQ(contents(values), added);
        EXPECT_THROW(values.at(added.size()), std::out_of_range);
    }
}

TEST(AsmValues, CopiesAreDeepAndMovesLeaveAnEmptyList)
{
    for (const AsmValues& original : {AsmValues{AsmValue("one")}, AsmValues{AsmValue("a"), AsmValue("b")}}) {
        AsmValues copy = original;
        copy[0] = AsmValue("changed");
        EXPECT_NE(original[0], copy[0]);
        EXPECT_NE(original, copy);

        AsmValues source = original;
        AsmValues moved = std::move(source);
        EXPECT_EQ(moved, original);
        EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
        source.push_back(AsmValue(int32_t{9}));
        EXPECT_EQ(contents(source), std::vector<AsmValue>{AsmValue(int32_t{9})});
    }
}

TEST(AsmValues, AssigningAListReplacesTheValues)
{
    AsmValues values{AsmValue(int32_t{1}), AsmValue(int32_t{2})};
    values = {AsmValue(uint32_t{7})};
    EXPECT_EQ(contents(values), std::vector<AsmValue>{AsmValue(uint32_t{7})});
    values = {};
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(values.begin(), values.end());
}

TEST(CopiedPtr, CopiesWhatItHoldsAndStaysEmptyWhenEmpty)
{
    CopiedPtr<std::string> empty;
    const CopiedPtr<std::string> emptyCopy = empty;
    EXPECT_FALSE(emptyCopy);

    CopiedPtr<std::string> held;
    held.emplace("text");
    CopiedPtr<std::string> copy = held;
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), held.get());
    *copy += "!";
    EXPECT_EQ(*held, "text");
    copy = empty;
    EXPECT_FALSE(copy);
}
