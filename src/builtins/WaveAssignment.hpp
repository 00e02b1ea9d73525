#pragma once

#include "frontend/EvalResultValue.hpp"

#include <cstdint>
#include <vector>

namespace velora {

// One wave of a play call and the channels of one device it plays on.
struct WaveAssignment {
    // The wave argument as the call gave it, or a filler (see makeFiller).
    EvalResultValue wave;
    // Device-local channel numbers, from 1, in the order the call named them.
    std::vector<int32_t> channels;

    // A wave of several channels played without channel numbers takes one
    // channel per wave channel; the channels after its first get a filler:
    // a const -1, whose name is not empty, so that it is counted where the
    // entries of a device are numbered, and skipped where waves are
    // collected.
    static WaveAssignment makeFiller(int32_t channel)
    {
        return {{VarType::eCONST, ValueKind::eNONE, Value(int32_t{-1}), AsmRegister(-1)}, {channel}};
    }

    bool isFiller() const { return wave.varType == VarType::eCONST; }
};

}  // namespace velora
