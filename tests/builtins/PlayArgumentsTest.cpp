/*
 * Drives PlayArguments directly, without compiling a program. A Parser builds a MELKA harness with
 * four named waves and a PlayArguments over its config and waveform front, collecting warnings
 * into the harness. parseWaves takes the evaluated call arguments, fills one assignment list per
 * device and returns the position after the last wave argument, where parseTrailingRate then
 * reads. describe flattens the lists to text so a whole layout compares in one matcher. Refusals
 * are checked by message and by the argument position they blame.
 */
#include "PlayFixture.hpp"

#include "builtins/PlayArguments.hpp"

#include <gmock/gmock.h>

#include <limits>
#include <optional>

using namespace velora;
using namespace velora::playtest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A device list as "name[channels] ..." per device.
std::vector<std::string> describe(const PlayArguments& parsed)
{
    // One string per device list, so a device with no entries still shows as an empty string.
    std::vector<std::string> devices;
    for (const std::vector<WaveAssignment>& list : parsed.deviceLists()) {
        std::string text;
        for (const WaveAssignment& entry : list) {
            // Entries are joined by single spaces. A filler prints as -1 and an unnamed wave as
            // nothing before its bracket.
            text += (text.empty() ? "" : " ") + nameOf(entry.wave) + "[";
            for (std::size_t i = 0; i < entry.channels.size(); ++i) {
                text += (i ? "," : "") + std::to_string(entry.channels[i]);
            }
            text += "]";
        }
        devices.push_back(text);
    }
    return devices;
}

// Waves of one and two channels, the parser over them.
struct Parser {
    // channelGrouping sets how many devices share the channels: with 2, channels 3 and 4 land in
    // the second device's list. aux is passed last and gives each device four channels instead of
    // two.
    explicit Parser(int32_t channelGrouping = 1, bool aux = false) : play({AwgDeviceType::MELKA, channelGrouping})
    {
        play.addWave("w", 32);
        play.addWave("w1", 32);
        play.addWave("w2", 48, 2);
        play.addWave("long", 80);
        // The lambda captures this, so warnings land in this Parser's harness. It is built after
        // the waves are added so that lookups find them.
        parsed.emplace(play.config, play.front, [this](const std::string& text) { play.warnings.push_back(text); },
                       "playWave", aux);
    }

    PlayHarness play;
    std::optional<PlayArguments> parsed;
};

struct ParseCase {
    std::vector<EvalResultValue> arguments;
    std::vector<std::string> devices;
    // Position just past the wave arguments. A trailing number such as number(3) is left out, for
    // the rate.
    std::size_t waveEnd;
    int32_t channelGrouping = 1;
};

class ParseForms : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseForms, FillTheDeviceLists)
{
    const ParseCase& c = GetParam();
    Parser parser(c.channelGrouping);
    EXPECT_EQ(parser.parsed->parseWaves(c.arguments), c.waveEnd);
    EXPECT_THAT(describe(*parser.parsed), ElementsAreArray(c.devices));
}

// With grouping 2, {w, w2, w1} puts w on channel 1, w2 on 2 with its filler on 3 (the second
// device's 1), and w1 on 4. Naming channel 1 in two groups is accepted here, while naming it twice
// in one group is refused.
INSTANTIATE_TEST_SUITE_P(
    PlayArguments, ParseForms,
    ::testing::Values(
        ParseCase{{wave("w")}, {"w[1]"}, 1},
        // A second channel of an unnumbered wave gets a filler.
        ParseCase{{wave("w2")}, {"w2[1] -1[2]"}, 1},
        ParseCase{{wave("w"), wave("w1"), number(3)}, {"w[1] w1[2]"}, 2},
        ParseCase{{number(1), number(2), wave("w")}, {"w[1,2]"}, 3},
        ParseCase{{number(1), wave("w1"), number(2), wave("w")}, {"w1[1] w[2]"}, 4},
        // One channel named in two groups: two entries, as the device does.
        ParseCase{{number(1), wave("w1"), number(1), wave("w")}, {"w1[1] w[1]"}, 4},
        ParseCase{{number(1), wave(""), number(2), wave("w")}, {"[1] w[2]"}, 4},
        // Over two devices: channels 3 and 4 are the second device's 1 and 2.
        ParseCase{{number(4), number(1), wave("w")}, {"w[1]", "w[2]"}, 3, 2},
        ParseCase{{wave("w"), wave("w2"), wave("w1")}, {"w[1] w2[2]", "-1[1] w1[2]"}, 3, 2}));

struct RefusalCase {
    std::vector<EvalResultValue> arguments;
    std::string message;
    // Zero-based index of the argument the exception blames.
    int64_t position;
};

class ParseRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ParseRefusals, NameTheArgument)
{
    const RefusalCase& c = GetParam();
    Parser parser;
    try {
        const std::size_t waveEnd = parser.parsed->parseWaves(c.arguments);
        // The rate is parsed too, so a refusal from either stage satisfies the test.
        parseTrailingRate(c.arguments, waveEnd, false);
        FAIL() << "accepted";
    } catch (const CustomFunctionsValueException& e) {
        EXPECT_EQ(e.what(), c.message);
        EXPECT_EQ(e.argumentNumber, c.position);
    }
}

// {w2, w} blames argument 1: w2 takes channels 1 and 2, leaving w on channel 3 beyond MELKA's two.
// Three groups are refused with position 0, though two groups naming one channel pass.
INSTANTIATE_TEST_SUITE_P(
    PlayArguments, ParseRefusals,
    ::testing::Values(
        RefusalCase{{wave("w2"), wave("w")}, "can't play channel 3, valid values for channel are from 1 to 2", 1},
        RefusalCase{{wave("w"), wave("w1"), wave("w")},
                    "can't play channel 3, valid values for channel are from 1 to 2", 2},
        RefusalCase{{number(1), number(1), wave("w")}, "Channel 1 has been defined multiple times", 1},
        RefusalCase{{number(3), wave("w")}, "can't play channel 3, valid values for channel are from 1 to 2", 0},
        RefusalCase{{number(0), wave("w")}, "can't play channel 0, valid values for channel are from 1 to 2", 0},
        RefusalCase{{number(1), wave("w2")}, "wave 'w2' expected to have 1 channel(s) but has 2", 1},
        RefusalCase{{wave("")}, "waveform '' does not exist", 0},
        RefusalCase{{number(2), wave("nowhere")}, "waveform 'nowhere' does not exist", 1},
        RefusalCase{{number(1), wave("w"), number(1), wave("w1"), number(1), wave("w")},
                    "playWave expects at most 2 channels, 3 given", 0}));

TEST(PlayArguments, MaxWaveLengthSkipsFillersAndEmptyNames)
{
    Parser parser(2);
    parser.parsed->parseWaves({wave("w2"), wave("long")});
    EXPECT_THAT(describe(*parser.parsed), ElementsAre("w2[1] -1[2]", "long[1]"));
    // 80 comes from long. The filler of w2 and any unnamed entry are skipped, so a call with only
    // an unnamed wave gives 0.
    EXPECT_EQ(parser.parsed->maxWaveLength(), 80);

    Parser unnamedFirst;
    unnamedFirst.parsed->parseWaves({number(1), wave(""), number(2), wave("w")});
    EXPECT_EQ(unnamedFirst.parsed->maxWaveLength(), 32);

    Parser none;
    none.parsed->parseWaves({number(1), wave("")});
    EXPECT_EQ(none.parsed->maxWaveLength(), 0);
}

TEST(PlayArguments, AWaveOfSeveralFilesWarns)
{
    Parser parser;
    parser.play.front->newFileWaveformWithSignal("twice", Signal(std::vector<double>(16, 0.0), 1), "a/twice.csv",
                                                 Waveform::eRAW);
    parser.play.front->newFileWaveformWithSignal("twice", Signal(std::vector<double>(16, 0.0), 1), "b/twice.csv",
                                                 Waveform::eRAW);
    parser.parsed->parseWaves({wave("twice")});
    // Only the first file added for the name is used and named in the warning.
    EXPECT_THAT(parser.play.warnings, ElementsAre("wave twice is not unique, a/twice.csv used"));
}

TEST(PlayArguments, AuxPlayHasFourChannelsADevice)
{
    Parser parser(1, true);
    // With aux, number(4) is a valid channel, where plain play refuses anything above 2.
    EXPECT_EQ(parser.parsed->totalChannels(), 4);
    parser.parsed->parseWaves({number(4), wave("w")});
    EXPECT_THAT(describe(*parser.parsed), ElementsAre("w[4]"));
}

TEST(TrailingRate, IsTheOneArgumentAfterTheWaves)
{
    const std::vector<EvalResultValue> waves = {wave("w")};
    // With no argument after the waves, the rate is -1, or 5 with aux. A plain trailing 3 stays 3,
    // but a cvar 3 with aux gives 1.
    EXPECT_EQ(parseTrailingRate(waves, 1, false), -1);
    EXPECT_EQ(parseTrailingRate(waves, 1, true), 5);
    EXPECT_EQ(parseTrailingRate({wave("w"), number(3)}, 1, false), 3);
    EXPECT_EQ(parseTrailingRate({wave("w"), number(3, VarType::eCVAR)}, 1, true), 1);
}

TEST(TrailingRate, AuxRateAtTheLowestIntegerIsOutOfRange)
{
    const auto lowest = number(std::numeric_limits<int32_t>::min());
    // The aux cases fit the argument minus two, worked out wide: 3 gives 1, and INT32_MIN gives
    // -2147483650, which is refused as beyond 32 bits instead of wrapping.
    EXPECT_EQ(rateFromArgument(lowest, false), std::numeric_limits<int32_t>::min());
    try {
        rateFromArgument(lowest, true);
        FAIL() << "accepted";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "value -2147483650 is out of range for 32 bits");
    }
}

TEST(FirstChannelEmpty, NeedsTwoWavesTheFirstUnnamed)
{
    // True only when there are at least two waves and the first has an empty name.
    EXPECT_TRUE(isFirstChannelEmpty({wave(""), wave("w")}));
    EXPECT_FALSE(isFirstChannelEmpty({wave("")}));
    EXPECT_FALSE(isFirstChannelEmpty({wave("w"), wave("")}));
}

}  // namespace
