#include "support/NameIndex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velora {
namespace {

struct Row {
    const char* name;
    int meaning;
};

// A registry that lists one name twice, as an alias table may.
const std::vector<Row> kRows{{"play", 1}, {"wait", 2}, {"play", 3}, {"", 4}};

// The index keeps views: names that outlive it are taken, a temporary
// string, which would leave a dangling key, is refused when compiled.
template <class Name>
concept Addable = requires(NameIndex<int>& index, Name&& name) { index.add(std::forward<Name>(name), 1); };
static_assert(Addable<const char (&)[5]>);
static_assert(Addable<const std::string&>);
static_assert(Addable<std::string&>);
static_assert(Addable<std::string_view>);
static_assert(!Addable<std::string>);
static_assert(!Addable<std::string&&>);
static_assert(!Addable<const std::string&&>);

TEST(NameIndexTest, RowsAreFoundByNameAndTheFirstRowOfANameWins)
{
    const auto index = indexRowsByName(kRows);
    // Names built at run time, so that a match compares text, not pointers.
    const std::string play = std::string("pl") + "ay";
    const std::string wait = std::string("wa") + "it";
    ASSERT_NE(index.valueOr(play, nullptr), nullptr);
    EXPECT_EQ(index.valueOr(play, nullptr), &kRows[0]);
    EXPECT_EQ(index.valueOr(wait, nullptr), &kRows[1]);
    EXPECT_EQ(index.valueOr("", nullptr), &kRows[3]);
}

TEST(NameIndexTest, AnAbsentNameFindsNothing)
{
    const auto index = indexRowsByName(kRows);
    for (const char* absent : {"Play", "pla", "play ", "waits"}) {
        EXPECT_EQ(index.find(absent), nullptr) << absent;
        EXPECT_EQ(index.valueOr(absent, nullptr), nullptr) << absent;
    }
}

TEST(NameIndexTest, ValuesAddedOrWrittenOutKeepTheirFirstMeaning)
{
    enum class Code { None, First, Second };
    NameIndex<Code> index;
    index.add("A", Code::First);
    index.add("B", Code::Second);
    index.add("A", Code::Second);
    ASSERT_NE(index.find("A"), nullptr);
    EXPECT_EQ(*index.find("A"), Code::First);
    EXPECT_EQ(index.valueOr("B", Code::None), Code::Second);
    EXPECT_EQ(index.valueOr("C", Code::None), Code::None);

    const NameIndex<Code> written{{"A", Code::First}, {"B", Code::Second}, {"A", Code::Second}};
    EXPECT_EQ(written.valueOr("A", Code::None), Code::First);
    EXPECT_EQ(written.valueOr("B", Code::None), Code::Second);
}

}  // namespace
}  // namespace velora
