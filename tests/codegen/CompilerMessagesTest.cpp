/*
 * Tests how the compiler records messages. Messages with the same line and text are recorded once
 * whatever their kind, and one trailing newline is dropped. A negative line stands for the line
 * being evaluated, and only errors set the error flag. A second fixture compiles for the MELKD
 * device to check the warning for a deprecated constant and the flag for reading
 * DEVICE_SAMPLE_RATE.
 */
#include "CompilerFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;

using CompilerMessages = CompilerTest;

TEST_F(CompilerMessages, EqualLineAndTextAreRecordedOnceWhateverTheKind)
{
    Compiler& c = compiler();
    c.addMessage(CompilerMessage::eWARNING, 3, "same");
    c.addMessage(CompilerMessage::eWARNING, 3, "same");
    // The error repeats the line and text of the warning, so it is dropped, and the error flag
    // stays false.
    c.addMessage(CompilerMessage::eERROR, 3, "same");
    c.addMessage(CompilerMessage::eWARNING, 4, "same");
    c.addMessage(CompilerMessage::eINFO, 3, "other");
    EXPECT_THAT(report(), ElementsAre("W 3: same", "W 4: same", "I 3: other"));
    EXPECT_FALSE(CompilerProbe(c).errorFlag());
}

TEST_F(CompilerMessages, AMessageDroppedFromTheListMayBeRecordedAgain)
{
    // The switch generator reads case labels ahead and then truncates the
    // list; what it took back must not count as already reported.
    Compiler& c = compiler();
    c.addMessage(CompilerMessage::eWARNING, 1, "kept");
    c.addMessage(CompilerMessage::eWARNING, 2, "taken back");
    // Duplicates are checked against the list itself. Once it is trimmed, 'taken back' can be
    // added again, while 'kept' is still refused.
    CompilerProbe(c).messages().resize(1);
    c.addMessage(CompilerMessage::eWARNING, 2, "taken back");
    c.addMessage(CompilerMessage::eWARNING, 1, "kept");
    EXPECT_THAT(report(), ElementsAre("W 1: kept", "W 2: taken back"));
    // After clearing, 'kept' counts as new.
    CompilerProbe(c).messages().clear();
    c.addMessage(CompilerMessage::eWARNING, 1, "kept");
    EXPECT_THAT(report(), ElementsAre("W 1: kept"));
}

TEST_F(CompilerMessages, OneTrailingNewlineIsDropped)
{
    Compiler& c = compiler();
    c.addMessage(CompilerMessage::eINFO, 1, "one\n");
    c.addMessage(CompilerMessage::eINFO, 1, "one");
    // Only one newline goes, so 'two\n\n' keeps one, and a lone newline becomes empty text.
    c.addMessage(CompilerMessage::eINFO, 2, "two\n\n");
    c.addMessage(CompilerMessage::eINFO, 3, "\n");
    ASSERT_EQ(c.getMessages().size(), 3u);
    EXPECT_EQ(c.getMessages()[0].text, "one");
    EXPECT_EQ(c.getMessages()[1].text, "two\n");
    EXPECT_EQ(c.getMessages()[2].text, "");
}

TEST_F(CompilerMessages, ANegativeLineMeansTheLineBeingEvaluated)
{
    Compiler& c = compiler();
    CompilerProbe(c).currentLine() = 12;
    c.warning("w", -1);
    c.info("i", -5);
    c.error("e", -1);
    c.error("e0", 0);
    EXPECT_THAT(report(), ElementsAre("W 12: w", "I 12: i", "E 12: e", "E 0: e0"));
    EXPECT_TRUE(CompilerProbe(c).errorFlag());
}

class DeprecatedConstants : public CompilerTest {
protected:
    DeprecatedConstants() : CompilerTest(AwgDeviceType::MELKD) {}
};

TEST_F(DeprecatedConstants, TheStaticScopesWarningLandsOnTheLineBeingEvaluated)
{
    compile("cvar a = AWG_INTEGRATION_ARM; cvar b = AWG_INTEGRATION_ARM;\n"
            "\n"
            "cvar c = AWG_INTEGRATION_ARM;\n");
    EXPECT_THAT(report(), ElementsAre("W 1: constant 'AWG_INTEGRATION_ARM' is deprecated, please use 'startQA' "
                                      "function",
                                      "W 3: constant 'AWG_INTEGRATION_ARM' is deprecated, please use 'startQA' "
                                      "function"));
}

TEST_F(DeprecatedConstants, ReadingDeviceSampleRateIsRecorded)
{
    compile("cvar a = 1;\n");
    // A program that never reads DEVICE_SAMPLE_RATE leaves the flag unset.
    EXPECT_FALSE(compiler().usesDeviceSampleRate());
    // A separate compiler, so the flag can't carry over from the first compile.
    Compiler second(config, constants, front);
    second.compile("cvar rate = DEVICE_SAMPLE_RATE;\n");
    EXPECT_TRUE(second.usesDeviceSampleRate());
}
