// setWaveDIO at the record level: the table placeholder it leaves for the
// wave planner, and its refusals.

#include "BuiltinsFixture.hpp"
#include "DirectBuiltins.hpp"

#include "asm/Node.hpp"
#include "image/WaveformFront.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velora;
using namespace velora::builtinstest;

namespace {

// Node type every setWaveDIO placeholder is expected to carry, compared with Node::type.
constexpr int kTableNode = 512;

// Fixture on VESKA, the only device kind here that accepts setWaveDIO. Its front and functions
// live for the whole test, so cache bookings from one call affect the next.
struct VeskaTable : DirectBuiltins {
    VeskaTable() : DirectBuiltins(AwgDeviceType::VESKA) {}

    // A generated wave of `channels` channels and `length` samples each.
    EvalResultValue wave(unsigned channels = 1, std::size_t length = 32)
    {
        // Builds channels * length samples, all 0.5, and passes length as the argument of the
        // generated "ones" wave. Callers pass on the name the front assigns.
        Signal signal(std::vector<double>(channels * length, 0.5), channels);
        const auto made = front->addGeneratedWaveform(std::move(signal), "ones", {Value(static_cast<int>(length))});
        return typedArgument(VarType::eWAVE, Value(made->name));
    }

    EvalResultsHandle call(const std::vector<EvalResultValue>& arguments)
    {
        // Errors come back as exceptions; the value variant's argumentNumber counts the call's
        // arguments from 0.
        return functions->call("setWaveDIO", arguments, nullptr);
    }

    // The one table placeholder of a result.
    static const Node& tableNode(const EvalResultsHandle& result)
    {
        // The returned reference points into the node the result owns, so it is valid only while
        // that handle lives.
        EXPECT_EQ(result->code.size(), 1u);
        EXPECT_TRUE(result->code.front().node);
        EXPECT_EQ(result->node, result->code.front().node);
        return *result->code.front().node;
    }
};

TEST(SetWaveDio, LeavesATablePlaceholderForTheEntry)
{
    VeskaTable t;
    const EvalResultValue w = t.wave();
    const auto result = t.call({constArgument(3), w});
    // One value comes back, but its type is void.
    ASSERT_EQ(result->values.size(), 1u);
    EXPECT_EQ(result->getVarType(), VarType::eVOID);
    const Node& node = VeskaTable::tableNode(result);
    EXPECT_EQ(node.type, kTableNode);
    EXPECT_EQ(node.tableIndex, 3);
    EXPECT_EQ(node.deviceIndex, 0);
    ASSERT_FALSE(node.wavesPerDev.empty());
    EXPECT_EQ(node.wavesPerDev[0], w.value.toString());
    // 32 is the default sample count of wave().
    EXPECT_EQ(node.length, 32);
    EXPECT_EQ(node.indexOffsetReg, kR0);
    // One wave on channel 1 gives channel mask 1. Among suppress bits 0 to 13, only bit 0 is clear
    // in 0x3FFE.
    EXPECT_EQ(node.config.channelMask, 1u);
    EXPECT_EQ(node.config.suppress, 0x3FFEu);
    // The rate is -1 when no rate argument follows the wave.
    EXPECT_EQ(node.config.rate, -1);
    EXPECT_FALSE(node.config.now);
    // The call flags the wave for loading and marks the program as DIO-triggered.
    EXPECT_TRUE(t.front->getWaveform(w.value.toString())->load);
    EXPECT_EQ(t.functions->externalTriggering(), CustomFunctions::kDioTriggering);
}

TEST(SetWaveDio, ChannelsClearTheirSuppressBits)
{
    VeskaTable t;
    const EvalResultValue w = t.wave();
    const EvalResultValue two = t.wave(2);
    const EvalResultValue none = typedArgument(VarType::eSTRING, Value(std::string()));
    // A const before a wave names that wave's channel, and a const after the last wave is the
    // rate, as 2 in the first case. Among bits 0 to 13, 0x3FFE has only bit 0 clear, 0x3FFD only
    // bit 1, 0x3FFC both, and 0x3EFE bits 0 and 8. The mask is 3 when one wave spans two channels.
    const struct {
        std::vector<EvalResultValue> arguments;
        std::uint32_t suppress;
        std::uint32_t channelMask;
        std::int32_t rate;
    } cases[] = {
        {{constArgument(1), w, constArgument(2)}, 0x3FFE, 1, 2},
        // Channel 2 by number.
        {{constArgument(1), constArgument(2), w}, 0x3FFD, 1, -1},
        {{constArgument(1), constArgument(1), constArgument(2), w}, 0x3FFC, 1, -1},
        // Nothing on channel 1: the one-channel wave plays on the second.
        {{constArgument(1), constArgument(1), none, constArgument(2), w}, 0x3EFE, 2, -1},
        // The second channel of a two-channel wave is a filler entry.
        {{constArgument(1), two}, 0x3EFE, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.suppress));
        // The result owns the node: it must outlive the reference.
        const auto result = t.call(c.arguments);
        const Node& node = VeskaTable::tableNode(result);
        EXPECT_EQ(node.config.suppress, c.suppress);
        EXPECT_EQ(node.config.channelMask, c.channelMask);
        EXPECT_EQ(node.config.rate, c.rate);
    }
}

TEST(SetWaveDio, TableIndicesBeyondTheTableAreRefusedBeforeTheWaves)
{
    VeskaTable t;
    // The temporary handle lives until the end of the full expression, so reading tableIndex there
    // is valid. 1023 is accepted.
    EXPECT_EQ(VeskaTable::tableNode(t.call({constArgument(1023), t.wave()})).tableIndex, 1023);
    // 1024, -1 and the largest int are each refused as argument 0 even though the wave 'no such
    // wave' would also fail, so the index is checked before any wave.
    for (const int index : {1024, -1, 0x7FFFFFFF}) {
        try {
            t.call({constArgument(index), typedArgument(VarType::eSTRING, Value("no such wave"))});
            FAIL() << index;
        } catch (const CustomFunctionsValueException& e) {
            EXPECT_STREQ(e.what(), "invalid value for argument 0 of function setWaveDIO");
            EXPECT_EQ(e.argumentNumber, 0);
        }
    }
}

TEST(SetWaveDio, ErrorsOfTheWavesNameTheArgumentOfTheCall)
{
    VeskaTable t;
    const EvalResultValue w = t.wave();
    // argumentNumber is the position in the call: 'nope' is at 1, and the repeated channel 1 at 2.
    // Waves without a number take the next channel in turn, so the third w asks for channel 3 at
    // position 3. That is refused just like channel 3 named directly at position 1.
    const struct {
        std::vector<EvalResultValue> arguments;
        const char* message;
        std::int64_t argumentNumber;
    } cases[] = {
        {{constArgument(3), typedArgument(VarType::eSTRING, Value("nope"))}, "waveform 'nope' does not exist", 1},
        {{constArgument(3), constArgument(1), constArgument(1), w}, "Channel 1 has been defined multiple times", 2},
        {{constArgument(3), constArgument(3), w}, "can't play channel 3, valid values for channel are from 1 to 2", 1},
        {{constArgument(3), w, w, w}, "can't play channel 3, valid values for channel are from 1 to 2", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            t.call(c.arguments);
            FAIL() << "no exception";
        } catch (const CustomFunctionsValueException& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.argumentNumber, c.argumentNumber);
        }
    }
}

TEST(SetWaveDio, NumberedChannelsTakeOneChannelWavesOnly)
{
    VeskaTable t;
    const EvalResultValue two = t.wave(2);
    try {
        // A numbered channel takes only a one-channel wave, so the two-channel wave at position 2
        // is refused.
        t.call({constArgument(3), constArgument(1), two});
        FAIL() << "no exception";
    } catch (const CustomFunctionsValueException& e) {
        EXPECT_EQ(std::string(e.what()), "wave '" + two.value.toString() + "' expected to have 1 channel(s) but has 2");
        EXPECT_EQ(e.argumentNumber, 2);
    }
}

TEST(SetWaveDio, RefusesARateThatIsNoConstant)
{
    VeskaTable t;
    try {
        t.call({constArgument(3), t.wave(), typedArgument(VarType::eVAR, Value(), 2)});
        FAIL() << "no exception";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "setWaveDIO sample rate can only be described with a const, not with a var");
    }
}

TEST(SetWaveDio, RefusesAWrongFirstArgumentOrTooFewArguments)
{
    VeskaTable t;
    const EvalResultValue w = t.wave();
    // Both a string "3" and a var are refused as the table index. A lone index fails the count of
    // at least two arguments.
    EXPECT_THROW(t.call({typedArgument(VarType::eSTRING, Value("3")), w}), CustomFunctionsException);
    EXPECT_THROW(t.call({typedArgument(VarType::eVAR, Value(), 2), w}), CustomFunctionsException);
    try {
        t.call({constArgument(3)});
        FAIL() << "no exception";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "function 'setWaveDIO' expects at least 2 argument(s), 1 arguments given");
    }
}

// Each table index books its wave's bytes once, the latest size counting.
TEST(SetWaveDio, BooksTheCacheMemoryOncePerIndex)
{
    VeskaTable t;
    // 262144 samples. Booking index 1 twice replaces the booking rather than adding to it.
    const EvalResultValue half = t.wave(1, 262144);  // 512 KiB, half the cache memory
    t.call({constArgument(1), half});
    t.call({constArgument(1), half});
    try {
        // While index 1 holds the large wave, index 2 cannot book another of the same size.
        t.call({constArgument(2), half});
        FAIL() << "no exception";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "setWaveDIO waveform too long; cache memory full");
    }
    // Index 1 now books a short wave, which leaves room for index 2.
    t.call({constArgument(1), t.wave()});
    // After index 1 was rebooked with 32 samples, index 2 gets its table entry.
    EXPECT_EQ(VeskaTable::tableNode(t.call({constArgument(2), half})).tableIndex, 2);
}

// A definition's call with an unbound index books the cache under no
// made-up index: its pass takes back what the call did with the stand-in.
TEST(SetWaveDio, AParameterWithoutValueBooksNothing)
{
    // ones(262144) is as large as the wave above. f, g and h are defined but never called, so only
    // the top-level call at index 1 should hold cache memory. An empty report shows their passes
    // leave nothing booked that would crowd it out.
    std::string program = "wave w = ones(262144);\n";
    for (const char* name : {"f", "g", "h"}) {
        program += "void " + std::string(name) + "(const i) {\n  setWaveDIO(i, w);\n}\n";
    }
    const Outcome outcome = compileFor(program + "setWaveDIO(1, w);\n", AwgDeviceType::VESKA);
    EXPECT_TRUE(outcome.compiled);
    EXPECT_TRUE(outcome.report.empty()) << ::testing::PrintToString(outcome.report);
}

TEST(SetWaveDio, OnlyVeskaHasTheTableButEveryKindIsMarkedDio)
{
    DirectBuiltins melka(AwgDeviceType::MELKA);
    try {
        melka.functions->call("setWaveDIO", {constArgument(1), typedArgument(VarType::eSTRING, Value("w"))}, nullptr);
        FAIL() << "no exception";
    } catch (const CustomFunctionsException& e) {
        EXPECT_STREQ(e.what(), "function 'setWaveDIO' not supported on MELKA devices");
    }
    // The refused call on MELKA still leaves the program marked for DIO triggering.
    EXPECT_EQ(melka.functions->externalTriggering(), CustomFunctions::kDioTriggering);
}

}  // namespace
