#include "asm/AsmValues.hpp"
#include "support/CopiedPtr.hpp"

#include <gtest/gtest.h>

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
