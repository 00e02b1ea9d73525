#pragma once

#include <memory>

namespace velora {

class Node;
struct DeviceConstants;
struct PlayConfig;

// Whether two plays can share one cwvf: every packed field but `now` and,
// unless b names a positive rate, `hold`.
bool playConfigEquals(const PlayConfig& a, const PlayConfig& b);

// Whether a play that wants b must set its own play word while a is in
// effect.
inline bool playConfigDiffers(const PlayConfig& inEffect, const PlayConfig& wanted)
{
    return !playConfigEquals(inEffect, wanted);
}

// A hold or dummy play at the base rate, on a target that plays it without
// a configuration of its own.
bool isBaseRateHoldPlay(const Node& node, const DeviceConstants& constants);

// Whether the chain from start (itself included) passes a setprecomp node
// before its first play, branch or loop, or has none of these at all: the
// precompensation flags in force at start then never reach a play.
bool chainIgnoresPrecompFlags(const std::shared_ptr<Node>& start);

}  // namespace velora
