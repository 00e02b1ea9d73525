#pragma once

// What a callable of the language declares about its arguments before any
// value is read: how many it takes and of which kinds at each place, with the
// messages it refuses them with. The built-ins, the math functions and the
// waveform functions each declare one per name; the built-ins' dispatch
// applies it (builtins/ShapeCheck.hpp).

#include "frontend/VarType.hpp"
#include "support/AwgDeviceMasks.hpp"

#include <cstdint>
#include <span>

namespace velora {

// The argument kinds a position accepts: one bit per VarType.
using KindMask = uint8_t;

constexpr KindMask kindBit(VarType type)
{
    return static_cast<KindMask>(1u << static_cast<unsigned>(type));
}

constexpr KindMask kAnyKind = 0xFF;
constexpr KindMask kConstantKind = kindBit(VarType::eCONST) | kindBit(VarType::eCVAR);
constexpr KindMask kNumberKind = kConstantKind | kindBit(VarType::eVAR);
constexpr KindMask kStringKind = kindBit(VarType::eSTRING);
constexpr KindMask kWaveKind = kindBit(VarType::eWAVE);
constexpr KindMask kNotVarKind = kAnyKind & static_cast<KindMask>(~kindBit(VarType::eVAR));
// What names a wave: a string or a wave variable.
constexpr KindMask kWaveNameKind = kStringKind | kWaveKind;
// Anything but what names a wave: a waveform function reads it as a number.
constexpr KindMask kNotWaveNameKind = kAnyKind & static_cast<KindMask>(~kWaveNameKind);

// How a shape message fills the catalogue text of its id.
enum class Wording : uint8_t {
    // The text as it stands.
    Text,
    // The callable's name.
    Name,
    // The callable's name, `first`, the number of arguments given.
    NameCount,
    // The callable's name, `first`, `second`, the number of arguments given.
    NameCounts,
    // The callable's name, the step's `text`, the number of arguments given.
    NameTextCount,
    // The argument's kind.
    Kind,
    // The callable's name, the argument's kind.
    NameKind,
    // The argument's kind, the callable's name, the argument's place counted
    // from 1, "string".
    KindNamePlace,
    // The argument's place counted from 1 and the step's `text` as
    // "2 (amplitude)", then the callable's name.
    Described,
    // The text of the call's first argument (generate's function name).
    FirstText,
};

struct ShapeMessage {
    int id = 0;
    Wording wording = Wording::Text;
    int32_t first = 0;
    int32_t second = 0;
};

// What a play built-in takes after its waves.
enum class PlayTail : uint8_t {
    // An optional rate.
    Rate,
    // Offset and length, then an optional rate.
    Indexed,
    // The wave-table index alone; the new name, a string, may end the call.
    WaveIndex,
};

// One check of a shape, in the order the callable makes it.
struct ShapeStep {
    enum class Check : uint8_t {
        // from <= number of arguments <= to.
        Count,
        // The arguments at the positions from <= p < to are of an accepted kind.
        Kinds,
        // A warning, `text`, when there are `from` arguments.
        CountWarning,
        // The text at position from names a waveform function.
        WaveformName,
        // The arguments from position `from` on are those of the waveform
        // function named just before them, in that function's shape.
        WaveformArguments,
        // The waves of a play from position `from` on, and `tail` after them.
        PlayWaves,
        // interleave's waves, and the minimum length that may end them.
        InterleavedWaves,
    };
    static constexpr uint16_t kNoLimit = 0xFFFF;

    Check check = Check::Count;
    uint16_t from = 0;
    uint16_t to = kNoLimit;
    KindMask accepted = kAnyKind;
    ShapeMessage message{};
    // The AWG kinds the step applies to.
    AwgDeviceMask devices = awgmask::kAll;
    PlayTail tail = PlayTail::Rate;
    const char* text = nullptr;
    // The numbers of arguments the step applies to, where the forms of a
    // callable read the same place differently.
    uint16_t whenLeast = 0;
    uint16_t whenMost = kNoLimit;
};

using CallShape = std::span<const ShapeStep>;

// Steps of a shape, for the tables that declare them.
constexpr ShapeStep argumentCount(uint16_t least, uint16_t most, ShapeMessage message,
                                  AwgDeviceMask devices = awgmask::kAll)
{
    return {ShapeStep::Check::Count, least, most, kAnyKind, message, devices};
}

constexpr ShapeStep argumentKinds(uint16_t from, uint16_t to, KindMask accepted, ShapeMessage message,
                                  AwgDeviceMask devices = awgmask::kAll)
{
    return {ShapeStep::Check::Kinds, from, to, accepted, message, devices};
}

}  // namespace velora
