// The register addresses of the nodes that MELKA and MELKD programs may set.
// MELKD has a subset of the MELKA register file at the same addresses.

#include "builtins/NodeMapBuilders.hpp"
#include "builtins/NodeMapTables.hpp"

namespace velora {

namespace {

using enum DirectMaps;

// Offsets count from the start of one demodulator. The demods block steps 0x80 per index from
// 0x1500, so demod 3's rate lands at 0x1500 + 3 × 0x80 + 0x0C = 0x168C. Eight demods end at
// 0x1900, below the scope at 0x1A00. Only oscselect and phaseshift carry a linearValue mapping.
constexpr DirectLeaf kDemods[] = {
    {"adcselect", 0x00, eNODE_INT32},
    {"order", 0x04, eNODE_INT32},
    {"rate", 0x0C, eNODE_FLOAT32},
    {"oscselect", 0x10, eNODE_INT32, {}, linearValue(0x30000040, 0x4)},
    {"harmonic", 0x14, eNODE_INT32},
    {"phaseshift", 0x18, eNODE_INT32, {}, linearValue(0x3000008C, 0x40)},
    {"sinc", 0x1C, eNODE_INT32},
    {"bypass", 0x20, eNODE_INT32},
    {"timeconstant", 0x24, eNODE_FLOAT32},
    {"enable", 0x28, eNODE_INT32},
};

// A {m} leaf repeats per channel. {0, 1, 0x8} gives channels 0 and 1 eight bytes apart, so
// inputselect and bwlimit interleave at 0x28, 0x2C, 0x30, 0x34, and segments/count follows at
// 0x38. The limits repeat every 0xC, which puts channel 1's lower and upper limits at 0xAC and
// 0xB0.
constexpr DirectLeaf kScopes[] = {
    {"enable", 0x00, eNODE_INT32},
    {"time", 0x04, eNODE_INT32},
    {"trigenable", 0x08, eNODE_INT32},
    {"trigrising", 0x0C, eNODE_INT32},
    {"trigfalling", 0x10, eNODE_INT32},
    {"triglevel", 0x14, eNODE_FLOAT32},
    {"length", 0x18, eNODE_INT32},
    {"trigholdoff", 0x1C, eNODE_FLOAT32},
    {"trigchannel", 0x24, eNODE_INT32},
    {"channels/{m}/inputselect", 0x28, eNODE_INT32, {0, 1, 0x8}},
    {"channels/{m}/bwlimit", 0x2C, eNODE_INT32, {0, 1, 0x8}},
    {"segments/count", 0x38, eNODE_INT32},
    {"channel", 0x3C, eNODE_INT32},
    {"single", 0x40, eNODE_INT32},
    {"trighysteresis/absolute", 0x50, eNODE_FLOAT32},
    {"cont", 0x54, eNODE_INT32},
    {"trighysteresis/relative", 0x5C, eNODE_FLOAT32},
    {"trighysteresis/mode", 0x60, eNODE_INT32},
    {"trigforce", 0x64, eNODE_INT32},
    {"segments/counts/enable", 0x6C, eNODE_INT32},
    {"trigstate", 0x78, eNODE_INT32},
    {"triggate/enable", 0x80, eNODE_INT32},
    {"triggate/inputselect", 0x84, eNODE_INT32},
    {"trigreference", 0x88, eNODE_FLOAT32},
    {"trigdelay", 0x8C, eNODE_FLOAT32},
    {"trigholdofftriggerenable", 0x90, eNODE_INT32},
    {"trigholdofftrigger", 0x94, eNODE_INT32},
    {"channels/{m}/limitlower", 0xA0, eNODE_FLOAT32, {0, 1, 0xC}},
    {"channels/{m}/limitupper", 0xA4, eNODE_FLOAT32, {0, 1, 0xC}},
};

// Two inputs 0x80 apart from 0x1D00 end exactly at 0x1E00, where the sigouts block begins.
constexpr DirectLeaf kSigins[] = {
    {"ac", 0x04, eNODE_INT32},
    {"imp50", 0x08, eNODE_INT32},
    {"bw", 0x20, eNODE_INT32},
    {"on", 0x24, eNODE_INT32},
    {"range", 0x28, eNODE_INT32},
    {"diff", 0x3C, eNODE_INT32},
    {"autorange", 0x40, eNODE_INT32},
    {"scaling", 0x44, eNODE_FLOAT32},
};

// Shares the sigouts/{n} prefix with kSigoutMixer, which lies in its own region at 0x2000. Both
// step 0x40 per output.
constexpr DirectLeaf kSigouts[] = {
    {"on", 0x00, eNODE_INT32},
    {"range", 0x04, eNODE_FLOAT32},
    {"imp50", 0x14, eNODE_INT32},
    {"autorange", 0x20, eNODE_INT32},
    {"offset", 0x30, eNODE_FLOAT32},
};

// Eight enable/amplitude pairs at 8-byte steps fill 0x40 bytes, exactly one output's stride, so
// output 1's mixer starts at 0x2040.
constexpr DirectLeaf kSigoutMixer[] = {
    {"enables/{m}", 0x00, eNODE_INT32, {0, 7, 0x8}},
    {"amplitudes/{m}", 0x04, eNODE_FLOAT32, {0, 7, 0x8}},
};

// Each sidebands/{m} leaf takes two 4-byte slots: the modes sit at 0x0C and 0x10, which leaves
// 0x14 for freqdevenable. From 0x30 on, each carrier leaf is followed by its two sideband slots.
// The three gains are flat leaves.
constexpr DirectLeaf kMods[] = {
    {"enable", 0x00, eNODE_INT32},
    {"output", 0x04, eNODE_INT32},
    {"mode", 0x08, eNODE_INT32},
    {"sidebands/{m}/mode", 0x0C, eNODE_INT32, {0, 1, 0x4}},
    {"freqdevenable", 0x14, eNODE_INT32},
    {"freqdev", 0x18, eNODE_FLOAT32},
    {"index", 0x1C, eNODE_FLOAT32},
    {"sampleenable", 0x20, eNODE_INT32},
    {"operation", 0x24, eNODE_INT32},
    {"rate", 0x28, eNODE_FLOAT32},
    {"trigger", 0x2C, eNODE_INT32},
    {"carrier/inputselect", 0x30, eNODE_INT32},
    {"sidebands/{m}/inputselect", 0x34, eNODE_INT32, {0, 1, 0x4}},
    {"carrier/order", 0x3C, eNODE_INT32},
    {"sidebands/{m}/order", 0x40, eNODE_INT32, {0, 1, 0x4}},
    {"carrier/timeconstant", 0x48, eNODE_FLOAT32},
    {"sidebands/{m}/timeconstant", 0x4C, eNODE_FLOAT32, {0, 1, 0x4}},
    {"carrier/oscselect", 0x54, eNODE_INT32},
    {"sidebands/{m}/oscselect", 0x58, eNODE_INT32, {0, 1, 0x4}},
    {"carrier/harmonic", 0x60, eNODE_INT32},
    {"sidebands/{m}/harmonic", 0x64, eNODE_INT32, {0, 1, 0x4}},
    {"carrier/phaseshift", 0x6C, eNODE_FLOAT32},
    {"sidebands/{m}/phaseshift", 0x70, eNODE_FLOAT32, {0, 1, 0x4}},
    {"carrier_enable", 0x78, eNODE_INT32},
    {"sidebands/{m}/enable", 0x7C, eNODE_INT32, {0, 1, 0x4}},
    {"carrier_gain", 0x84, eNODE_FLOAT32},
    {"sideband0_gain", 0x88, eNODE_FLOAT32},
    {"sideband1_gain", 0x8C, eNODE_FLOAT32},
};

constexpr DirectLeaf kBoxcars[] = {
    {"enable", 0x00, eNODE_INT32},
    {"periods", 0x04, eNODE_INT32},
    {"windowstart", 0x08, eNODE_FLOAT32},
    {"insel", 0x18, eNODE_INT32},
    {"oscsel", 0x1C, eNODE_INT32},
    {"limitrate", 0x2C, eNODE_FLOAT32},
    {"baseline/enable", 0x30, eNODE_INT32},
    {"baseline/windowstart", 0x34, eNODE_FLOAT32},
    {"windowsize", 0x3C, eNODE_FLOAT32},
};

// samplecount is 64-bit and takes 0x20 to 0x27, which is why holdoff starts at 0x28. Every leaf
// this table shares with kInputPwas sits at the same offset there, and progress and status follow.
constexpr DirectLeaf kOutputPwas[] = {
    {"enable", 0x00, eNODE_INT32},
    {"single", 0x04, eNODE_INT32},
    {"oscselect", 0x08, eNODE_INT32},
    {"insel", 0x0C, eNODE_INT32},
    {"mode", 0x10, eNODE_INT32},
    {"harmonic", 0x14, eNODE_INT32},
    {"shift", 0x18, eNODE_FLOAT32},
    {"termination", 0x1C, eNODE_INT32},
    {"samplecount", 0x20, eNODE_INT64},
    {"holdoff", 0x28, eNODE_FLOAT32},
    {"progress", 0x2C, eNODE_FLOAT32},
    {"status", 0x30, eNODE_INT32},
};

constexpr DirectLeaf kInputPwas[] = {
    {"enable", 0x00, eNODE_INT32},
    {"single", 0x04, eNODE_INT32},
    {"oscselect", 0x08, eNODE_INT32},
    {"insel", 0x0C, eNODE_INT32},
    {"mode", 0x10, eNODE_INT32},
    {"harmonic", 0x14, eNODE_INT32},
    {"shift", 0x18, eNODE_FLOAT32},
    {"termination", 0x1C, eNODE_INT32},
    {"samplecount", 0x20, eNODE_INT64},
    {"holdoff", 0x28, eNODE_FLOAT32},
};

// center is double precision at 0x74 and ends at 0x7C. Four PIDs step 0x100 from 0x4800 and end at
// 0x4C00, below the AWG at 0x5000.
constexpr DirectLeaf kPids[] = {
    {"enable", 0x00, eNODE_INT32},
    {"demod/adcselect", 0x04, eNODE_INT32},
    {"demod/order", 0x08, eNODE_INT32},
    {"demod/timeconstant", 0x0C, eNODE_FLOAT32},
    {"setpoint", 0x10, eNODE_FLOAT32},
    {"dlimittimeconstant", 0x14, eNODE_FLOAT32},
    {"limitupper", 0x18, eNODE_FLOAT32},
    {"limitlower", 0x1C, eNODE_FLOAT32},
    {"p", 0x20, eNODE_FLOAT32},
    {"i", 0x24, eNODE_FLOAT32},
    {"d", 0x28, eNODE_FLOAT32},
    {"demod/harmonic", 0x2C, eNODE_INT32},
    {"outputchannel", 0x34, eNODE_INT32},
    {"output", 0x38, eNODE_INT32},
    {"phaseunwrap", 0x48, eNODE_INT32},
    {"stream/rate", 0x5C, eNODE_FLOAT32},
    {"rate", 0x64, eNODE_FLOAT32},
    {"mode", 0x68, eNODE_INT32},
    {"inputsource", 0x6C, eNODE_INT32},
    {"inputchannel", 0x70, eNODE_INT32},
    {"center", 0x74, eNODE_FLOAT64},
    {"pll/automode", 0x94, eNODE_INT32},
};

// Sixteen user registers at 4-byte steps cover 0x60 to 0x9F.
constexpr DirectLeaf kAwg[] = {
    {"enable", 0x00, eNODE_INT32},
    {"single", 0x04, eNODE_INT32},
    {"time", 0x08, eNODE_INT32},
    {"userregs/{m}", 0x60, eNODE_INT32, {0, 15, 0x4}},
};

constexpr DirectLeaf kAwgTriggers[] = {
    {"level", 0x00, eNODE_FLOAT32},
    {"hysteresis/absolute", 0x04, eNODE_FLOAT32},
    {"hysteresis/relative", 0x08, eNODE_FLOAT32},
    {"hysteresis/mode", 0x0C, eNODE_INT32},
    {"rising", 0x10, eNODE_INT32},
    {"falling", 0x14, eNODE_INT32},
    {"channel", 0x18, eNODE_INT32},
    {"force", 0x1C, eNODE_INT32},
    {"state", 0x20, eNODE_INT32},
    {"gate/enable", 0x24, eNODE_INT32},
    {"gate/inputselect", 0x28, eNODE_INT32},
};

constexpr DirectLeaf kAwgAuxTriggers[] = {
    {"channel", 0x00, eNODE_INT32},
    {"rising", 0x04, eNODE_INT32},
    {"falling", 0x08, eNODE_INT32},
    {"state", 0x0C, eNODE_INT32},
};

constexpr DirectLeaf kAwgOutputs[] = {
    {"amplitude", 0x00, eNODE_FLOAT32},
    {"mode", 0x04, eNODE_INT32},
};

// preoffset is 64-bit at 0x00, so offset starts at 0x08.
constexpr DirectLeaf kAuxouts[] = {
    {"preoffset", 0x00, eNODE_FLOAT64},
    {"offset", 0x08, eNODE_FLOAT32},
    {"scale", 0x10, eNODE_FLOAT32},
    {"limitlower", 0x20, eNODE_FLOAT32},
    {"limitupper", 0x24, eNODE_FLOAT32},
    {"outputselect", 0x34, eNODE_INT32},
    {"demodselect", 0x38, eNODE_INT32},
};

constexpr DirectLeaf kTriggerInputs[] = {
    {"imp50", 0x00, eNODE_INT32},
    {"level", 0x04, eNODE_INT32},
    {"dcc_fedge", 0x10, eNODE_INT32},
};

constexpr DirectLeaf kTriggerOutputs[] = {
    {"srcsel", 0x00, eNODE_INT32},
    {"dir", 0x04, eNODE_INT32},
    {"static_value", 0x08, eNODE_INT32},
    {"hold", 0x10, eNODE_INT32},
    {"delay", 0x14, eNODE_FLOAT32},
};

// Each ops/{m} group holds four leaves, repeated twice 0x10 apart, so operand 1's demodselect is
// at 0x20 and its scale at 0x2C.
constexpr DirectLeaf kAucarts[] = {
    {"mode", 0x00, eNODE_INT32},
    {"enable", 0x04, eNODE_INT32},
    {"rate", 0x08, eNODE_FLOAT32},
    {"ops/{m}/demodselect", 0x10, eNODE_INT32, {0, 1, 0x10}},
    {"ops/{m}/value", 0x14, eNODE_INT32, {0, 1, 0x10}},
    {"ops/{m}/coeff", 0x18, eNODE_INT32, {0, 1, 0x10}},
    {"ops/{m}/scale", 0x1C, eNODE_FLOAT32, {0, 1, 0x10}},
};

// Same operand layout as kAucarts, plus reserved1 at 0x0C and flags at 0x34, past operand 1's last
// leaf at 0x2C.
constexpr DirectLeaf kAupolars[] = {
    {"mode", 0x00, eNODE_INT32},
    {"enable", 0x04, eNODE_INT32},
    {"rate", 0x08, eNODE_FLOAT32},
    {"reserved1", 0x0C, eNODE_INT32},
    {"ops/{m}/demodselect", 0x10, eNODE_INT32, {0, 1, 0x10}},
    {"ops/{m}/value", 0x14, eNODE_INT32, {0, 1, 0x10}},
    {"ops/{m}/coeff", 0x18, eNODE_INT32, {0, 1, 0x10}},
    {"ops/{m}/scale", 0x1C, eNODE_FLOAT32, {0, 1, 0x10}},
    {"flags", 0x34, eNODE_INT32},
};

// Two 4-byte enables at 0x00 and 0x04 put rate at 0x08.
constexpr DirectLeaf kScopeStream[] = {
    {"enables/{m}", 0x00, eNODE_INT32, {0, 1, 0x4}},
    {"rate", 0x08, eNODE_INT32},
};

// In the order of their addresses.
constexpr DirectBlock kBlocks[] = {
    {"demods/{n}", {0, 7, 0x80}, 0x1500, eMELKA_ONLY, kDemods},
    {"scopes/0", {}, 0x1A00, eMELKA_AND_MELKD, kScopes},
    {"sigins/{n}", {0, 1, 0x80}, 0x1D00, eMELKA_AND_MELKD, kSigins},
    {"sigouts/{n}", {0, 1, 0x40}, 0x1E00, eMELKA_AND_MELKD, kSigouts},
    {"sigouts/{n}", {0, 1, 0x40}, 0x2000, eMELKA_AND_MELKD, kSigoutMixer},
    {"mods/{n}", {0, 1, 0x100}, 0x2200, eMELKA_ONLY, kMods},
    {"boxcars/{n}", {0, 1, 0x80}, 0x4200, eMELKA_ONLY, kBoxcars},
    {"outputpwas/{n}", {0, 1, 0x80}, 0x4300, eMELKA_ONLY, kOutputPwas},
    {"inputpwas/{n}", {0, 1, 0x80}, 0x4400, eMELKA_ONLY, kInputPwas},
    {"pids/{n}", {0, 3, 0x100}, 0x4800, eMELKA_ONLY, kPids},
    {"awgs/0", {}, 0x5000, eMELKA_AND_MELKD, kAwg},
    {"awgs/0/triggers/{n}", {0, 1, 0x40}, 0x5200, eMELKA_AND_MELKD, kAwgTriggers},
    {"awgs/0/auxtriggers/{n}", {0, 1, 0x10}, 0x5300, eMELKA_AND_MELKD, kAwgAuxTriggers},
    {"awgs/0/outputs/{n}", {0, 1, 0x40}, 0x5500, eMELKA_AND_MELKD, kAwgOutputs},
    {"auxouts/{n}", {0, 3, 0x40}, 0xD700, eMELKA_AND_MELKD, kAuxouts},
    {"triggers/in/{n}", {0, 3, 0x20}, 0xD900, eMELKA_AND_MELKD, kTriggerInputs},
    {"triggers/out/{n}", {0, 3, 0x20}, 0xDA00, eMELKA_AND_MELKD, kTriggerOutputs},
    {"aucarts/{n}", {0, 1, 0x40}, 0xE800, eMELKA_ONLY, kAucarts},
    {"aupolars/{n}", {0, 1, 0x40}, 0xEA00, eMELKA_ONLY, kAupolars},
    {"scopes/0/stream", {}, 0xEC00, eMELKA_AND_MELKD, kScopeStream},
};

// Each family gives a MELKA range and a MELKD range, and either may be absent; a family enters
// only the maps whose range is present. oscs/{n}/freq gives MELKA oscillators 0 to 7 and MELKD
// oscillator 0 only. _/dios/0/output exists only on MELKA, and qas/0/integration/length only on
// MELKD.
constexpr DirectFamily kFamilies[] = {
    {"oscs/{n}/freq", NodeRepeat{0, 7, 0x8}, NodeRepeat{0, 0, 0x8}, 0x1400, eNODE_FREQUENCY, linearValue(0, 8)},
    {"_/dios/0/output", NodeRepeat{}, std::nullopt, 0x1C0C, eNODE_INT32, {}},
    {"qas/0/integration/length", std::nullopt, NodeRepeat{}, 0x673C, eNODE_INT32, fixedValue(52)},
};

// Families are added before blocks. MELKA takes every block; MELKD takes only the eMELKA_AND_MELKD
// ones.
std::unique_ptr<NodeMap> buildDirectMap(bool melkd)
{
    auto map = std::make_unique<NodeMap>();
    for (const DirectFamily& family : kFamilies) {
        if (const auto& range = melkd ? family.melkd : family.melka) {
            addDirectFamily(*map, family, *range);
        }
    }
    for (const DirectBlock& block : kBlocks) {
        if (!melkd || block.maps == eMELKA_AND_MELKD) {
            addDirectBlock(*map, block);
        }
    }
    return map;
}

}  // namespace

// Both accessors expose the constant tables the maps are built from, so callers can walk them
// without building a map.
std::span<const DirectBlock> directNodeBlocks()
{
    return kBlocks;
}

std::span<const DirectFamily> directNodeFamilies()
{
    return kFamilies;
}

// Each call builds a new map that the caller owns.
std::unique_ptr<NodeMap> createNodeMapMELKA()
{
    return buildDirectMap(false);
}

std::unique_ptr<NodeMap> createNodeMapMELKD()
{
    return buildDirectMap(true);
}

}  // namespace velora
