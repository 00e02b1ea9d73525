/*
 * Checks the listing code NodeWriter emits for setInt and setDouble, the warnings it raises and
 * its refusals, using the harness from NodeWriterFixture. A soft write stores a first word at 16,
 * the node's address word at 17 and the value at 18, plus 19 for a second word. It adds a
 * single-precision third operand at 20 where the node takes one, and ends with a trap. A direct
 * write stores the value at 23, plus 25 for a high word, and the entry's own value at 22 or 24,
 * with no trap. Each 32-bit constant is built as addi with the low 12 bits, then addiu with the
 * upper 20.
 */
#include "NodeWriterFixture.hpp"

#include "builtins/NodeMapBuilders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velora {
namespace {

using namespace fixture;

// Joins listing lines, ending each with a newline as the listing text has them.
std::string lines(std::initializer_list<const char*> entries)
{
    std::string text;
    for (const char* entry : entries) {
        text += entry;
        text += '\n';
    }
    return text;
}

// The third operand 1.0 as single-precision bits, 0x3F800000.
const std::string kThirdOne = lines({"addi R1, R0, 0", "addiu R1, R1, 260096", "st R1, 20"});

// One call with its expected code and, in order, its expected warnings.
struct WriteCase {
    const char* function;
    std::vector<EvalResultValue> arguments;
    std::string code;
    std::vector<std::string> warnings = {};
};

// Each case gets a fresh harness, so register numbers and the used-node list start over; the trace
// names the case by its first argument.
void expectWrites(const WriterSetup& setup, const std::vector<WriteCase>& cases)
{
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.arguments.front().value.toString());
        NodeWriterHarness harness(setup);
        EXPECT_EQ(harness.call(c.function, c.arguments), c.code);
        EXPECT_EQ(harness.warnings, c.warnings);
    }
}

TEST(NodeWriter, SoftWritesOnMelka)
{
    const std::string header = lines({"addi R1, R0, 7680", "st R1, 17"});  // sigouts/0/on at 0x1E00
    // sigouts/0/range, 4 bytes above sigouts/0/on: 7684 = 0x1E04.
    const std::string rangeHeader = lines({"addi R1, R0, 7684", "st R1, 17"});
    // A long node: -1 fills both words, and a var's high word comes from R0.
    const std::string pwaHeader = lines({"addi R1, R0, 17184", "st R1, 17"});  // outputpwas/0/samplecount
    // A double node: 1.0, 0x3FF0000000000000, goes out as low word 0 at 18 and 0x3FF00 = 261888 in
    // the upper 20 bits of 19.
    const std::string preoffsetHeader = lines({"addi R1, R0, 55040", "st R1, 17"});  // auxouts/0/preoffset
    const std::string trap = "trap\n";
    const std::string integerLost = "node 'sigouts/0/on' requires an integer value, therefore the double precision is lost";
    const std::string longLost =
        "node 'outputpwas/0/samplecount' requires an long value, therefore the double precision is lost";
    // The word at 16 depends on the node and on whether the value is a constant or a var, and a
    // var is stored straight from its register. 2.5 truncates to 2 with a warning, and 0.5 as
    // third operand is 0x3F000000, loaded as 0 then 258048. The "/0/" prefix naming this device is
    // dropped.
    expectWrites({}, {
        {"setInt", {text("sigouts/0/on"), number(1)},
         lines({"addi R1, R0, 1", "st R1, 16"}) + header + lines({"addi R1, R0, 1", "st R1, 18"}) + kThirdOne + trap},
        {"setInt", {text("sigouts/0/on"), var(7)},
         lines({"addi R1, R0, 1", "st R1, 16"}) + header + lines({"st R7, 18"}) + kThirdOne + trap},
        {"setInt", {text("sigouts/0/on"), number(2.5)},
         lines({"addi R1, R0, 1", "st R1, 16"}) + header + lines({"addi R1, R0, 2", "st R1, 18"}) + kThirdOne + trap,
         {integerLost}},
        {"setDouble", {text("sigouts/0/on"), number(2.5), number(0.5)},
         lines({"addi R1, R0, 1", "st R1, 16"}) + header +
             lines({"addi R1, R0, 2", "st R1, 18", "addi R1, R0, 0", "addiu R1, R1, 258048", "st R1, 20"}) + trap,
         {integerLost, integerLost}},
        {"setDouble", {text("sigouts/0/range"), number(1.0)},
         lines({"addi R1, R0, 3", "st R1, 16"}) + rangeHeader +
             lines({"addi R1, R0, 0", "addiu R1, R1, 260096", "st R1, 18"}) + kThirdOne + trap},
        {"setDouble", {text("sigouts/0/range"), var(4)},
         lines({"addi R1, R0, 12", "st R1, 16"}) + rangeHeader + lines({"st R4, 18"}) + kThirdOne + trap},
        {"setDouble", {text("auxouts/0/preoffset"), number(1.0)},
         lines({"addi R1, R0, 4", "st R1, 16"}) + preoffsetHeader +
             lines({"addi R1, R0, 0", "st R1, 18", "addi R1, R0, 0", "addiu R1, R1, 261888", "st R1, 19"}) +
             kThirdOne + trap},
        {"setDouble", {text("auxouts/0/preoffset"), var(4)},
         lines({"addi R1, R0, 13", "st R1, 16"}) + preoffsetHeader + lines({"st R4, 18"}) + kThirdOne + trap},
        {"setInt", {text("outputpwas/0/samplecount"), number(5)},
         lines({"addi R1, R0, 2", "st R1, 16"}) + pwaHeader +
             lines({"addi R1, R0, 5", "st R1, 18", "addi R1, R0, 0", "st R1, 19"}) + kThirdOne + trap},
        {"setInt", {text("outputpwas/0/samplecount"), number(-1)},
         lines({"addi R1, R0, 2", "st R1, 16"}) + pwaHeader +
             lines({"addi R1, R0, -1", "st R1, 18", "addi R1, R0, -1", "st R1, 19"}) + kThirdOne + trap,
         {longLost}},
        {"setInt", {text("outputpwas/0/samplecount"), var(3)},
         lines({"addi R1, R0, 2", "st R1, 16"}) + pwaHeader + lines({"st R3, 18", "st R0, 19"}) + kThirdOne + trap},
        {"setInt", {text("/0/sigouts/0/on"), number(1)},
         lines({"addi R1, R0, 1", "st R1, 16"}) + header + lines({"addi R1, R0, 1", "st R1, 18"}) + kThirdOne + trap},
    });
}

// 0x16C16C16C16 goes out as 0x16C = 364 at 25 and its low word 0x16C16C16, split into 0xC16 = 3094
// and 0x16C16 = 93206, at 23, with the entry's value 0 at 24. oscselect stores its value at 23 and
// the entry's 0x30000040 at 22, loaded as 64 then 196608.
TEST(NodeWriter, DirectWritesOnMelka)
{
    // 10 MHz at 1.8 GHz: the phase increment 0x16C16C16C16.
    expectWrites({}, {
        {"setDouble", {text("oscs/0/freq"), number(10e6)},
         lines({"addi R1, R0, 3094", "addiu R1, R1, 93206", "st R1, 23", "addi R1, R0, 364", "st R1, 25",
                "addi R1, R0, 0", "st R1, 24"})},
        {"setInt", {text("demods/0/oscselect"), number(3)},
         lines({"addi R1, R0, 3", "st R1, 23", "addi R1, R0, 64", "addiu R1, R1, 196608", "st R1, 22"})},
        {"setInt", {text("demods/0/oscselect"), var(9)},
         lines({"st R9, 23", "addi R1, R0, 64", "addiu R1, R1, 196608", "st R1, 22"})},
    });
}

TEST(NodeWriter, VeskaWrites)
{
    // VESKA with the PARO option that sines oscselect needs, grouping 1 and AWG index 1.
    const WriterSetup veska{AwgDeviceType::VESKA, 1, 1, 0, {"PARO"}};
    // Soft writes on VESKA load word 0 and store it back before the trap.
    const std::string readBackTrap = lines({"ld R2, 0", "st R2, 0", "trap"});
    // sines/3/enables/1 is the first used node, so its address word is 0. The direct writes put
    // the table values 168, 160 and 136 at 22, and a phase of 90 loads as 512 in the upper 20
    // bits.
    expectWrites(veska, {
        // A virtual node's address word is its place among the used nodes.
        {"setInt", {text("sines/3/enables/1"), number(1)},
         lines({"addi R1, R0, 1", "st R1, 16", "addi R1, R0, 0", "st R1, 17", "addi R1, R0, 1", "st R1, 18"}) +
             kThirdOne + readBackTrap},
        {"setInt", {text("sines/3/oscselect"), number(1)},
         lines({"addi R1, R0, 1", "st R1, 23", "addi R1, R0, 168", "st R1, 22"})},
        {"setDouble", {text("sines/2/phaseshift"), number(90)},
         lines({"addi R1, R0, 0", "addiu R1, R1, 512", "st R1, 23", "addi R1, R0, 160", "st R1, 22"})},
        {"setDouble", {text("oscs/phasereset"), number(3)},
         lines({"addi R1, R0, 3", "st R1, 23", "addi R1, R0, 136", "st R1, 22"})},
    });
}

TEST(NodeWriter, LundebSoftWritesOfFrequencyAndPhase)
{
    // sampleRate is changed after construction and read at the call. 0x20C49BA5E3 goes out as 32
    // at 19 and 0xC49BA5E3 at 18, loaded as 1507 then 805306.
    NodeWriterHarness harness({AwgDeviceType::LUNDEB});
    harness.sampleRate = 2e9;
    // 1 MHz at 2 GHz: 2^48 / 2000 = 0x20C49BA5E3; the phase node takes no third operand.
    EXPECT_EQ(harness.call("setDouble", {text("sgchannels/0/oscs/1/freq"), number(1e6)}),
              lines({"addi R1, R0, 2", "st R1, 16", "addi R1, R0, 0", "st R1, 17", "addi R1, R0, 1507",
                     "addiu R1, R1, 805306", "st R1, 18", "addi R1, R0, 32", "st R1, 19", "trap"}));
    // Same harness: registers move on to R2, and this phase node, the second one used, gets
    // address word 1.
    EXPECT_EQ(harness.call("setDouble", {text("sgchannels/0/sines/0/phaseshift"), number(90)}),
              lines({"addi R2, R0, 3", "st R2, 16", "addi R2, R0, 1", "st R2, 17", "addi R2, R0, 0",
                     "addiu R2, R2, 512", "st R2, 18", "trap"}));
}

// A path whose prefix doesn't match is reported whole, while one that matches is reported without
// its "/0/". Frequency and phase nodes refuse a var, oscselect needs PARO, and a device number
// beyond 32 bits fails through parsePathNumber.
TEST(NodeWriter, ArgumentAndNodeErrors)
{
    const struct {
        AwgDeviceType kind;
        const char* function;
        std::vector<EvalResultValue> arguments;
        const char* error;
    } cases[] = {
        {AwgDeviceType::MELKA, "setInt", {text("/0/a"), number(1)}, "node '/0/a' doesn't exist (argument 0)"},
        {AwgDeviceType::MELKA, "setInt", {text("/0/sigouts/0/on/"), number(1)},
         "node '/0/sigouts/0/on/' doesn't exist (argument 0)"},
        {AwgDeviceType::MELKA, "setInt", {text("/0/sigouts/0/nope"), number(1)},
         "node 'sigouts/0/nope' doesn't exist (argument 0)"},
        {AwgDeviceType::MELKA, "setDouble", {text("/0/oscs/0/freq"), var(2)},
         "frequency node '/0/oscs/0/freq' can only be set using a const or cvar"},
        {AwgDeviceType::VESKA, "setDouble", {text("sines/0/phaseshift"), var(2)},
         "phase node 'sines/0/phaseshift' can only be set using a const or cvar"},
        {AwgDeviceType::VESKA, "setInt", {text("sines/0/oscselect"), number(1)},
         "node 'sines/0/oscselect' requires PARO option installed (argument 0)"},
        {AwgDeviceType::MELKA, "setInt", {text("/4294967296/sigouts/0/on"), number(1)},
         "node path number 4294967296 out of range"},
        // An integer node takes 32-bit values only.
        {AwgDeviceType::MELKA, "setInt", {text("sigouts/0/on"), number(1e10)},
         "value 1e+10 is out of range for 32 bits (argument 1)"},
        {AwgDeviceType::MELKA, "setDouble", {text("sigouts/0/on"), number(1), number(-1e10)},
         "value -1e+10 is out of range for 32 bits (argument 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        NodeWriterHarness harness({c.kind});
        EXPECT_EQ(harness.call(c.function, c.arguments), std::string("error: ") + c.error);
    }
}

TEST(NodeWriter, VarsForDirectRealNodesNeedSetDouble)
{
    // A custom map holding one direct entry of each tested kind replaces MELKA's own table.
    auto map = std::make_unique<NodeMap>();
    map->emplace("single", makeDirectAddrEntry(0x100, 2, 7));
    map->emplace("double", makeDirectAddrEntry(0x108, 3, 8));
    map->emplace("long", makeDirectAddrEntry(0x110, 1, 9));
    NodeWriterHarness harness({}, std::move(map));
    EXPECT_EQ(harness.call("setDouble", {text("single"), var(2)}),
              "error: node 'single' can only be written using setDouble");
    EXPECT_EQ(harness.call("setDouble", {text("double"), var(2)}),
              "error: node 'double' can only be written using setDouble");
    // A var on the long node: low word from R2, high word from R0, entry value 9 at 24; each call
    // takes the next scratch register.
    EXPECT_EQ(harness.call("setInt", {text("long"), var(2)}), lines({"st R2, 23", "st R0, 25", "addi R3, R0, 9", "st R3, 24"}));
    // A direct 64-bit integer node takes the whole signed 64-bit range.
    EXPECT_EQ(harness.call("setInt", {text("long"), number(-1)}),
              lines({"addi R4, R0, -1", "st R4, 23", "addi R4, R0, -1", "st R4, 25", "addi R4, R0, 9", "st R4, 24"}));
    EXPECT_TRUE(harness.warnings.empty());
}

// On the long node, 1e300 saturates to 0x7FFFFFFFFFFFFFFF, -1e300 to 0x8000000000000000 and NaN to
// 0, and 2147483648 warns while 2147483647 does not. The single-precision node clamps to the
// largest finite value without a warning.
TEST(NodeWriter, ValuesBeyondRangeSaturateAfterTheirWarning)
{
    const std::string longLost =
        "node 'outputpwas/0/samplecount' requires an long value, therefore the double precision is lost";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* path;
        double value;
        const char* words;
        bool warns;
    } cases[] = {
        {"outputpwas/0/samplecount", 1e300,
         "addi R1, R0, -1\nst R1, 18\naddi R1, R0, 4095\naddiu R1, R1, 524287\nst R1, 19\n", true},
        {"outputpwas/0/samplecount", -1e300,
         "addi R1, R0, 0\nst R1, 18\naddi R1, R0, 0\naddiu R1, R1, 524288\nst R1, 19\n", true},
        {"outputpwas/0/samplecount", nan, "addi R1, R0, 0\nst R1, 18\naddi R1, R0, 0\nst R1, 19\n", true},
        {"outputpwas/0/samplecount", 2147483648.0,
         "addi R1, R0, 0\naddiu R1, R1, 524288\nst R1, 18\naddi R1, R0, 0\nst R1, 19\n", true},
        {"outputpwas/0/samplecount", 2147483647.0,
         "addi R1, R0, 4095\naddiu R1, R1, 524287\nst R1, 18\naddi R1, R0, 0\nst R1, 19\n", false},
        // The largest finite single-precision value, 0x7F7FFFFF, and its negative.
        {"sigouts/0/range", 1e300, "addi R1, R0, 4095\naddiu R1, R1, 522239\nst R1, 18\n", false},
        {"sigouts/0/range", -1e300, "addi R1, R0, 4095\naddiu R1, R1, 1046527\nst R1, 18\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.value));
        NodeWriterHarness harness({});
        const std::string code = harness.call("setDouble", {text(c.path), number(c.value)});
        // Only the value words are matched, so the header and trap around them don't matter.
        EXPECT_NE(code.find(c.words), std::string::npos) << code;
        EXPECT_EQ(harness.warnings.size(), c.warns ? 1u : 0u);
    }
}

TEST(NodeWriter, OwnershipInAGroup)
{
    // Grouping 2 at AWG index 1 accepts awgs 2 and 3 and sines 4 to 7 in these cases, and refuses
    // lower ones, naming sequencer '2'.
    const WriterSetup group{AwgDeviceType::VESKA, 2, 1, 0};
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {
        {"awgs/2/outputs/0/gains/0", true},
        {"awgs/3/outputs/1/gains/1", true},
        {"awgs/1/outputs/0/gains/0", false},
        {"awgs/0/outputs/0/modulation/carriers/0/harmonic", false},
        {"sines/5/enables/0", true},
        {"sines/4/amplitudes/1", true},
        {"sines/3/enables/0", false},
        {"sines/7/harmonic", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        NodeWriterHarness harness(group);
        const std::string code = harness.call("setInt", {text(c.path), number(1)});
        if (c.accepted) {
            EXPECT_EQ(code.find("error"), std::string::npos) << code;
        } else {
            EXPECT_EQ(code, std::string("error: sequencer '2' can't drive '") + c.path + "' (argument 0)");
        }
    }
}

TEST(NodeWriter, SoftWritesInAGroupEndWithTheSync)
{
    // In a group, the harness's sync hook adds st R0, 110 after the soft write's trap; the direct
    // write gets no such store.
    NodeWriterHarness harness({AwgDeviceType::VESKA, 2, 0, 0});
    const std::string soft = harness.call("setInt", {text("sines/0/enables/0"), number(1)});
    EXPECT_TRUE(soft.ends_with("st R2, 0\ntrap\nst R0, 110\n")) << soft;
    const std::string direct = harness.call("setInt", {text("sines/0/harmonic"), number(1)});
    EXPECT_EQ(direct.find("110"), std::string::npos);
}

TEST(NodeWriter, OtherDevicesWriteNothing)
{
    // Paths for device 1 on device 0 produce empty code without any lookup, so no node is used and
    // no map is loaded, even for a path that doesn't exist.
    NodeWriterHarness harness({AwgDeviceType::MELKA, 2, 0, 0});
    EXPECT_EQ(harness.call("setInt", {text("/1/sigouts/0/on"), number(1)}), "");
    EXPECT_EQ(harness.call("setInt", {text("/1/no/such/node"), number(1)}), "");
    EXPECT_TRUE(harness.nodes.usedNodes.empty());
    EXPECT_FALSE(harness.nodes.hasNodeMap());
    EXPECT_TRUE(harness.warnings.empty());
}

TEST(NodeWriter, AMillionCharacterPathFailsCleanly)
{
    NodeWriterHarness harness({});
    const std::string path = "/0/" + std::string(1000000, 'a');
    const std::string error = harness.call("setInt", {text(path), number(1)});
    // The error echoes the path without its "/0/", so its length is the empty-path message plus
    // the million characters.
    EXPECT_EQ(error.size(), std::string("error: node '' doesn't exist (argument 0)").size() + 1000000);
}

}  // namespace
}  // namespace velora
