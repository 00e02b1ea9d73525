// The nodes of VESKA, LUNDEA and LUNDEB/LUNDEC: the program names them
// symbolically and the instrument resolves the name and indices at run time.
// Where an entry has a value, node writes address that register instead.

#include "builtins/NodeMapBuilders.hpp"
#include "builtins/NodeMapTables.hpp"

namespace velora {

namespace {

// Each NodeRepeat pair belongs to one placeholder of a row's path, in the order the placeholders
// appear; kSineOutputs, for example, gives {s} its pair and then {o} its pair.
constexpr NodeRepeat kSines[] = {{0, 7}};
constexpr NodeRepeat kSineOutputs[] = {{0, 7}, {0, 1}};
constexpr NodeRepeat kAwgGains[] = {{0, 3}, {0, 1}, {0, 1}};
constexpr NodeRepeat kAwgCarriers[] = {{0, 3}, {0, 1}, {0, 3}};
constexpr NodeRepeat kOscillators[] = {{0, 15}};

// Each row holds a path pattern, its repeats, the symbolic name the instrument resolves, the node
// type and an optional value. Rows made by linearValue, fixedValue or parityValue address a
// register instead of the name. Rows given {} have no placeholder, so each stands for a single
// node.
constexpr VirtualRow kVeska[] = {
    {"sines/{s}/enables/{o}", kSineOutputs, "SINEENABLE", eNODE_INT32},
    {"sines/{s}/amplitudes/{o}", kSineOutputs, "SINEAMPL", eNODE_FLOAT32},
    {"awgs/{a}/outputs/{o}/gains/{g}", kAwgGains, "AWGOUTGAIN", eNODE_FLOAT32},
    {"awgs/{a}/outputs/{o}/modulation/carriers/{c}/harmonic", kAwgCarriers, "AWGMODHARM", eNODE_INT32},
    {"awgs/{a}/outputs/{o}/modulation/carriers/{c}/oscselect", kAwgCarriers, "AWGMODOSCSEL", eNODE_INT32},
    {"awgs/{a}/outputs/{o}/modulation/carriers/{c}/phaseshift", kAwgCarriers, "AWGMODPHASE", eNODE_FLOAT32},
    {"_/dios/0/output", {}, "DIOOUTPUT", eNODE_INT32},
    {"oscs/{k}/freq", kOscillators, "OSCFREQ", eNODE_FREQUENCY, linearValue(0, 8)},
    {"oscs/phasereset", {}, "OSCPHASERST", eNODE_INT32, fixedValue(136)},
    {"sines/{s}/oscselect", kSines, "SINEOSCSEL", eNODE_INT32, parityValue(156, 168)},
    {"sines/{s}/phaseshift", kSines, "SINEPHASE", eNODE_PHASE, parityValue(160, 172)},
    {"sines/{s}/harmonic", kSines, "SINEHARM", eNODE_INT32, parityValue(164, 176)},
};

constexpr NodeRepeat kQaChannels[] = {{0, 3}};

// One row only: the frequency of each qachannel's oscillator 0.
constexpr VirtualRow kLundea[] = {
    {"qachannels/{c}/oscs/0/freq", kQaChannels, "QAOSCFREQ", eNODE_FREQUENCY},
};

constexpr NodeRepeat kSgChannels[] = {{0, 7}};
constexpr NodeRepeat kSgOscillators[] = {{0, 7}, {0, 7}};

// Two placeholders, {c} and {k}, take the two pairs of kSgOscillators in that order.
constexpr VirtualRow kLundeb[] = {
    {"sgchannels/{c}/oscs/{k}/freq", kSgOscillators, "SGOSCFREQ", eNODE_FREQUENCY},
    {"sgchannels/{c}/sines/0/phaseshift", kSgChannels, "SGSINEPHASE", eNODE_PHASE},
};

// Builds a fresh map on every call, adding the rows in table order; an empty span gives an empty
// map.
std::unique_ptr<NodeMap> buildVirtualMap(std::span<const VirtualRow> rows)
{
    auto map = std::make_unique<NodeMap>();
    for (const VirtualRow& row : rows) {
        addVirtualRow(*map, row);
    }
    return map;
}

}  // namespace

// These spans view the static tables, so they stay valid for the whole program and need no copy.
std::span<const VirtualRow> veskaNodeRows()
{
    return kVeska;
}

std::span<const VirtualRow> lundeaNodeRows()
{
    return kLundea;
}

std::span<const VirtualRow> lundebNodeRows()
{
    return kLundeb;
}

// Each call returns a new map that the caller owns; repeated calls do not share one.
std::unique_ptr<NodeMap> createNodeMapVESKA()
{
    return buildVirtualMap(kVeska);
}

std::unique_ptr<NodeMap> createNodeMapLUNDEA()
{
    return buildVirtualMap(kLundea);
}

std::unique_ptr<NodeMap> createNodeMapLUNDEB()
{
    return buildVirtualMap(kLundeb);
}

}  // namespace velora
