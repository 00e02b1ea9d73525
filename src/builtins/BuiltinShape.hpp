#pragma once

#include "frontend/EvalResultValue.hpp"
#include "frontend/VarType.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/Reporter.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// How a shape message fills the catalogue text of its id.
enum class Wording : uint8_t {
    // The text as it stands.
    Text,
    // The built-in's name.
    Name,
    // The built-in's name, `first`, the number of arguments given.
    NameCount,
    // The built-in's name, `first`, `second`, the number of arguments given.
    NameCounts,
    // The argument's kind.
    Kind,
    // The built-in's name, the argument's kind.
    NameKind,
    // The argument's kind, the built-in's name, the argument's place counted
    // from 1, "string".
    KindNamePlace,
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

// One check of a shape, in the order a built-in's body made it.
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
        // The waves of a play from position `from` on, and `tail` after them.
        PlayWaves,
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
};

using BuiltinShape = std::span<const ShapeStep>;

// Steps of a shape, for the registry table.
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

class WaveformGenerator;
struct AWGCompilerConfig;

// What a shape check needs of the compile: its AWG kind and grouping for the
// steps that depend on them, where warnings go, and the waveform names.
struct ShapeContext {
    const AWGCompilerConfig& config;
    const WaveformGenerator& waveformGenerator;
    const Reporter& warning;
};

// Applies a built-in's shape, step by step: the first step that fails throws
// the message the built-in gives for it, as a CustomFunctionsException. A
// shape refusal is about the call as written, never about a value a caller
// passed, so it names no argument and a call inside a function's body
// reports it where it stands. An unbound argument counts with its kind,
// which is known; a message that shows an unbound value cannot be given
// yet, so the check ends there and returns false: the call that binds it
// checks again. True when every step passed.
bool checkShape(BuiltinShape shape, std::string_view name, const std::vector<EvalResultValue>& arguments,
                const ShapeContext& context);

// The steps of the waves of a play and what follows them (PlayArgumentShape.cpp).
void checkPlayShape(const std::vector<EvalResultValue>& arguments, std::size_t firstWave, PlayTail tail,
                    std::string_view name);

}  // namespace velora
