/*
 * Compiles short programs through the fixture's compileFor and checks how the info and error
 * builtins format their string or refuse their arguments. Each InfoMessages case declares a var v
 * and a wave w first, so its call sits on the third line, and refusals can pass v or w as wrongly
 * typed arguments. A case with an empty report must compile and leave its entry among the records.
 * Any other case must fail with exactly that report. The two ErrorMessage tests check that error()
 * fails the compile with its formatted text.
 */
#include "BuiltinsFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;
using ::testing::Contains;
using ::testing::ElementsAreArray;

namespace {

struct MessageCase {
    std::string call;
    // The listing entry of a successful call, or the report of a failed one.
    std::string entry;
    // Empty means the call is expected to compile; otherwise it is the whole expected report, in
    // order.
    std::vector<std::string> report = {};
};

// Lets gtest print a case as its call text when a parameterized test fails.
std::ostream& operator<<(std::ostream& out, const MessageCase& c)
{
    return out << c.call;
}

class InfoMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(InfoMessages, FormatsOrRefuses)
{
    const MessageCase& c = GetParam();
    const Outcome outcome = compileFor("var v = 1;\nwave w;\n" + c.call + "\n", AwgDeviceType::MELKA);
    if (c.report.empty()) {
        // ASSERT stops here, so a failed compile shows its report instead of a misleading
        // missing-entry message.
        ASSERT_TRUE(outcome.compiled) << ::testing::PrintToString(outcome.report);
        EXPECT_THAT(outcome.records, Contains(c.entry));
    } else {
        EXPECT_FALSE(outcome.compiled);
        EXPECT_THAT(outcome.report, ElementsAreArray(c.report));
    }
}

// Positional fields such as %1% and %2%, which may be reordered, and printf-style fields such as
// %d and %5d are both accepted; %% prints a single percent sign.
INSTANTIATE_TEST_SUITE_P(
    Formatting, InfoMessages,
    ::testing::Values(MessageCase{"info('hello');", "msg hello"},
                      MessageCase{"info('value %1%', 3);", "msg value 3"},
                      MessageCase{"info('value %1%', 0.5);", "msg value 0.5"},
                      MessageCase{"info('%d items', 4);", "msg 4 items"},
                      MessageCase{"info('%2% then %1%', 'a', 2);", "msg 2 then a"},
                      MessageCase{"info('100%%');", "msg 100%"},
                      // Integral values beyond 32 bits print as written.
                      MessageCase{"info('%1%', 3e9);", "msg 3000000000"},
                      MessageCase{"info('%1%', -3000000000.0);", "msg -3000000000"},
                      MessageCase{"info('%1%', 1e308 * 10);", "msg inf"},
                      // A number that only looks like a field is text after "%1%".
                      MessageCase{"info('%1%300000000', 7);", "msg 7300000000"},
                      MessageCase{"info('%5d|', 4);", "msg     4|"}));

// A var or wave argument is refused with its position, counting the format string as '1'. A field
// count that disagrees with the argument count is refused in either direction, including extra
// arguments to a string with no fields.
INSTANTIATE_TEST_SUITE_P(
    Refusals, InfoMessages,
    ::testing::Values(
        MessageCase{"info();", "", {"E 3: function 'info' accepts a single argument"}},
        MessageCase{"info(5);", "",
                    {"E 3: invalid argument type const in function 'info'; expects argument '1' to be string"}},
        MessageCase{"info('%1%', v);", "",
                    {"E 3: invalid argument type var in function 'info'; expects argument '2' to be string"}},
        MessageCase{"info('%1% %2%', 1, w);", "",
                    {"E 3: invalid argument type wave in function 'info'; expects argument '3' to be string"}},
        MessageCase{"info('%1% %2%', 1);", "",
                    {"E 3: function 'info' expected more arguments with the given string"}},
        MessageCase{"info('%1%', 1, 2);", "", {"E 3: function 'info' expected less arguments with the given string"}},
        MessageCase{"info('plain', 1);", "", {"E 3: function 'info' expected less arguments with the given string"}},
        MessageCase{"info('ab%');", "", {"E 3: function 'info' can't interpret the format of the given string"}},
        // Integral, but beyond 64 bits.
        MessageCase{"info('%1%', 1e30);", "",
                    {"E 3: function 'info' can't interpret the format of the given string"}},
        // Fields that would build a string of any size.
        MessageCase{"info('%1$300000000d', 1);", "",
                    {"E 3: function 'info' can't interpret the format of the given string"}},
        MessageCase{"info('%.2000f', 0.5);", "",
                    {"E 3: function 'info' can't interpret the format of the given string"}},
        MessageCase{"info('%|99999999999999999999t|x');", "",
                    {"E 3: function 'info' can't interpret the format of the given string"}}));

// The report's prefix is not pinned, only that it is the single entry and ends with the formatted
// text.
TEST(ErrorMessage, PutsAnErrorEntryThatFailsTheCompile)
{
    const Outcome outcome = compileFor("error('stop at %1%', 7);\n", AwgDeviceType::VESKA);
    EXPECT_FALSE(outcome.compiled);
    ASSERT_EQ(outcome.report.size(), 1u);
    EXPECT_THAT(outcome.report.front(), ::testing::EndsWith(": stop at 7"));
}

TEST(ErrorMessage, NamesItselfInItsRefusals)
{
    const Outcome outcome = compileFor("error('%1% %2%', 1);\n", AwgDeviceType::VESKA);
    EXPECT_THAT(outcome.report, ElementsAreArray({"E 1: function 'error' expected more arguments with the given string"}));
}

}  // namespace
