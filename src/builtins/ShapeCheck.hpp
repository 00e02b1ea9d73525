#pragma once

#include "frontend/CallShape.hpp"
#include "frontend/EvalResultValue.hpp"
#include "support/Reporter.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace velora {

class WaveformGenerator;
struct AWGCompilerConfig;

// What a shape check needs of the compile: its AWG kind and grouping for the
// steps that depend on them, where warnings go, and the waveform names.
struct ShapeContext {
    const AWGCompilerConfig& config;
    const WaveformGenerator& waveformGenerator;
    const Reporter& warning;
};

// Applies a callable's shape (frontend/CallShape.hpp), step by step: the
// first step that fails throws the message the callable gives for it, as a
// CustomFunctionsException. A shape refusal is about the call as written,
// never about a value a caller passed, so it names no argument and a call
// inside a function's body reports it where it stands. An unbound argument
// counts with its kind, which is known; a message that shows an unbound
// value, or that an unbound value chooses, cannot be given yet, so the check
// ends there and returns false: the call that binds it checks again. True
// when every step passed.
bool checkShape(CallShape shape, std::string_view name, std::span<const EvalResultValue> arguments,
                const ShapeContext& context);

// The steps of the waves of a play and what follows them (PlayArgumentShape.cpp).
void checkPlayShape(std::span<const EvalResultValue> arguments, std::size_t firstWave, PlayTail tail,
                    std::string_view name);

}  // namespace velora
