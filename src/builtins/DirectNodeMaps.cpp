// The register addresses of the nodes that MELKA and MELKD programs may set.
// MELKD has a subset of the MELKA register file at the same addresses.

#include "builtins/NodeMapBuilders.hpp"
#include "builtins/NodeMapTables.hpp"

namespace velora {

namespace {

using enum DirectMaps;

constexpr DirectLeaf kDemods[] = {
    {"adcselect", 0x00, 0},
    {"order", 0x04, 0},
    {"rate", 0x0C, 2},
    {"oscselect", 0x10, 0, {}, linearValue(0x30000040, 0x4)},
    {"harmonic", 0x14, 0},
    {"phaseshift", 0x18, 0, {}, linearValue(0x3000008C, 0x40)},
    {"sinc", 0x1C, 0},
    {"bypass", 0x20, 0},
    {"timeconstant", 0x24, 2},
    {"enable", 0x28, 0},
};

constexpr DirectLeaf kScopes[] = {
    {"enable", 0x00, 0},
    {"time", 0x04, 0},
    {"trigenable", 0x08, 0},
    {"trigrising", 0x0C, 0},
    {"trigfalling", 0x10, 0},
    {"triglevel", 0x14, 2},
    {"length", 0x18, 0},
    {"trigholdoff", 0x1C, 2},
    {"trigchannel", 0x24, 0},
    {"channels/{m}/inputselect", 0x28, 0, {0, 1, 0x8}},
    {"channels/{m}/bwlimit", 0x2C, 0, {0, 1, 0x8}},
    {"segments/count", 0x38, 0},
    {"channel", 0x3C, 0},
    {"single", 0x40, 0},
    {"trighysteresis/absolute", 0x50, 2},
    {"cont", 0x54, 0},
    {"trighysteresis/relative", 0x5C, 2},
    {"trighysteresis/mode", 0x60, 0},
    {"trigforce", 0x64, 0},
    {"segments/counts/enable", 0x6C, 0},
    {"trigstate", 0x78, 0},
    {"triggate/enable", 0x80, 0},
    {"triggate/inputselect", 0x84, 0},
    {"trigreference", 0x88, 2},
    {"trigdelay", 0x8C, 2},
    {"trigholdofftriggerenable", 0x90, 0},
    {"trigholdofftrigger", 0x94, 0},
    {"channels/{m}/limitlower", 0xA0, 2, {0, 1, 0xC}},
    {"channels/{m}/limitupper", 0xA4, 2, {0, 1, 0xC}},
};

constexpr DirectLeaf kSigins[] = {
    {"ac", 0x04, 0},
    {"imp50", 0x08, 0},
    {"bw", 0x20, 0},
    {"on", 0x24, 0},
    {"range", 0x28, 0},
    {"diff", 0x3C, 0},
    {"autorange", 0x40, 0},
    {"scaling", 0x44, 2},
};

constexpr DirectLeaf kSigouts[] = {
    {"on", 0x00, 0},
    {"range", 0x04, 2},
    {"imp50", 0x14, 0},
    {"autorange", 0x20, 0},
    {"offset", 0x30, 2},
};

constexpr DirectLeaf kSigoutMixer[] = {
    {"enables/{m}", 0x00, 0, {0, 7, 0x8}},
    {"amplitudes/{m}", 0x04, 2, {0, 7, 0x8}},
};

constexpr DirectLeaf kMods[] = {
    {"enable", 0x00, 0},
    {"output", 0x04, 0},
    {"mode", 0x08, 0},
    {"sidebands/{m}/mode", 0x0C, 0, {0, 1, 0x4}},
    {"freqdevenable", 0x14, 0},
    {"freqdev", 0x18, 2},
    {"index", 0x1C, 2},
    {"sampleenable", 0x20, 0},
    {"operation", 0x24, 0},
    {"rate", 0x28, 2},
    {"trigger", 0x2C, 0},
    {"carrier/inputselect", 0x30, 0},
    {"sidebands/{m}/inputselect", 0x34, 0, {0, 1, 0x4}},
    {"carrier/order", 0x3C, 0},
    {"sidebands/{m}/order", 0x40, 0, {0, 1, 0x4}},
    {"carrier/timeconstant", 0x48, 2},
    {"sidebands/{m}/timeconstant", 0x4C, 2, {0, 1, 0x4}},
    {"carrier/oscselect", 0x54, 0},
    {"sidebands/{m}/oscselect", 0x58, 0, {0, 1, 0x4}},
    {"carrier/harmonic", 0x60, 0},
    {"sidebands/{m}/harmonic", 0x64, 0, {0, 1, 0x4}},
    {"carrier/phaseshift", 0x6C, 2},
    {"sidebands/{m}/phaseshift", 0x70, 2, {0, 1, 0x4}},
    {"carrier_enable", 0x78, 0},
    {"sidebands/{m}/enable", 0x7C, 0, {0, 1, 0x4}},
    {"carrier_gain", 0x84, 2},
    {"sideband0_gain", 0x88, 2},
    {"sideband1_gain", 0x8C, 2},
};

constexpr DirectLeaf kBoxcars[] = {
    {"enable", 0x00, 0},
    {"periods", 0x04, 0},
    {"windowstart", 0x08, 2},
    {"insel", 0x18, 0},
    {"oscsel", 0x1C, 0},
    {"limitrate", 0x2C, 2},
    {"baseline/enable", 0x30, 0},
    {"baseline/windowstart", 0x34, 2},
    {"windowsize", 0x3C, 2},
};

constexpr DirectLeaf kOutputPwas[] = {
    {"enable", 0x00, 0},
    {"single", 0x04, 0},
    {"oscselect", 0x08, 0},
    {"insel", 0x0C, 0},
    {"mode", 0x10, 0},
    {"harmonic", 0x14, 0},
    {"shift", 0x18, 2},
    {"termination", 0x1C, 0},
    {"samplecount", 0x20, 1},
    {"holdoff", 0x28, 2},
    {"progress", 0x2C, 2},
    {"status", 0x30, 0},
};

constexpr DirectLeaf kInputPwas[] = {
    {"enable", 0x00, 0},
    {"single", 0x04, 0},
    {"oscselect", 0x08, 0},
    {"insel", 0x0C, 0},
    {"mode", 0x10, 0},
    {"harmonic", 0x14, 0},
    {"shift", 0x18, 2},
    {"termination", 0x1C, 0},
    {"samplecount", 0x20, 1},
    {"holdoff", 0x28, 2},
};

constexpr DirectLeaf kPids[] = {
    {"enable", 0x00, 0},
    {"demod/adcselect", 0x04, 0},
    {"demod/order", 0x08, 0},
    {"demod/timeconstant", 0x0C, 2},
    {"setpoint", 0x10, 2},
    {"dlimittimeconstant", 0x14, 2},
    {"limitupper", 0x18, 2},
    {"limitlower", 0x1C, 2},
    {"p", 0x20, 2},
    {"i", 0x24, 2},
    {"d", 0x28, 2},
    {"demod/harmonic", 0x2C, 0},
    {"outputchannel", 0x34, 0},
    {"output", 0x38, 0},
    {"phaseunwrap", 0x48, 0},
    {"stream/rate", 0x5C, 2},
    {"rate", 0x64, 2},
    {"mode", 0x68, 0},
    {"inputsource", 0x6C, 0},
    {"inputchannel", 0x70, 0},
    {"center", 0x74, 3},
    {"pll/automode", 0x94, 0},
};

constexpr DirectLeaf kAwg[] = {
    {"enable", 0x00, 0},
    {"single", 0x04, 0},
    {"time", 0x08, 0},
    {"userregs/{m}", 0x60, 0, {0, 15, 0x4}},
};

constexpr DirectLeaf kAwgTriggers[] = {
    {"level", 0x00, 2},
    {"hysteresis/absolute", 0x04, 2},
    {"hysteresis/relative", 0x08, 2},
    {"hysteresis/mode", 0x0C, 0},
    {"rising", 0x10, 0},
    {"falling", 0x14, 0},
    {"channel", 0x18, 0},
    {"force", 0x1C, 0},
    {"state", 0x20, 0},
    {"gate/enable", 0x24, 0},
    {"gate/inputselect", 0x28, 0},
};

constexpr DirectLeaf kAwgAuxTriggers[] = {
    {"channel", 0x00, 0},
    {"rising", 0x04, 0},
    {"falling", 0x08, 0},
    {"state", 0x0C, 0},
};

constexpr DirectLeaf kAwgOutputs[] = {
    {"amplitude", 0x00, 2},
    {"mode", 0x04, 0},
};

constexpr DirectLeaf kAuxouts[] = {
    {"preoffset", 0x00, 3},
    {"offset", 0x08, 2},
    {"scale", 0x10, 2},
    {"limitlower", 0x20, 2},
    {"limitupper", 0x24, 2},
    {"outputselect", 0x34, 0},
    {"demodselect", 0x38, 0},
};

constexpr DirectLeaf kTriggerInputs[] = {
    {"imp50", 0x00, 0},
    {"level", 0x04, 0},
    {"dcc_fedge", 0x10, 0},
};

constexpr DirectLeaf kTriggerOutputs[] = {
    {"srcsel", 0x00, 0},
    {"dir", 0x04, 0},
    {"static_value", 0x08, 0},
    {"hold", 0x10, 0},
    {"delay", 0x14, 2},
};

constexpr DirectLeaf kAucarts[] = {
    {"mode", 0x00, 0},
    {"enable", 0x04, 0},
    {"rate", 0x08, 2},
    {"ops/{m}/demodselect", 0x10, 0, {0, 1, 0x10}},
    {"ops/{m}/value", 0x14, 0, {0, 1, 0x10}},
    {"ops/{m}/coeff", 0x18, 0, {0, 1, 0x10}},
    {"ops/{m}/scale", 0x1C, 2, {0, 1, 0x10}},
};

constexpr DirectLeaf kAupolars[] = {
    {"mode", 0x00, 0},
    {"enable", 0x04, 0},
    {"rate", 0x08, 2},
    {"reserved1", 0x0C, 0},
    {"ops/{m}/demodselect", 0x10, 0, {0, 1, 0x10}},
    {"ops/{m}/value", 0x14, 0, {0, 1, 0x10}},
    {"ops/{m}/coeff", 0x18, 0, {0, 1, 0x10}},
    {"ops/{m}/scale", 0x1C, 2, {0, 1, 0x10}},
    {"flags", 0x34, 0},
};

constexpr DirectLeaf kScopeStream[] = {
    {"enables/{m}", 0x00, 0, {0, 1, 0x4}},
    {"rate", 0x08, 0},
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

constexpr DirectFamily kFamilies[] = {
    {"oscs/{n}/freq", NodeRepeat{0, 7, 0x8}, NodeRepeat{0, 0, 0x8}, 0x1400, 4, linearValue(0, 8)},
    {"_/dios/0/output", NodeRepeat{}, std::nullopt, 0x1C0C, 0, {}},
    {"qas/0/integration/length", std::nullopt, NodeRepeat{}, 0x673C, 0, fixedValue(52)},
};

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

std::span<const DirectBlock> directNodeBlocks()
{
    return kBlocks;
}

std::span<const DirectFamily> directNodeFamilies()
{
    return kFamilies;
}

std::unique_ptr<NodeMap> createNodeMapMELKA()
{
    return buildDirectMap(false);
}

std::unique_ptr<NodeMap> createNodeMapMELKD()
{
    return buildDirectMap(true);
}

}  // namespace velora
