#pragma once

#include "asm/EvalResultsHandle.hpp"
#include "frontend/CallShape.hpp"
#include "frontend/EvalResultValue.hpp"
#include "support/AwgDeviceMasks.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace velora {

class CustomFunctions;
class Resources;

// The body of a built-in: a member of CustomFunctions that receives the
// evaluated arguments in call order and the scope of the call site.
using BuiltinBody = EvalResultsHandle (CustomFunctions::*)(const std::vector<EvalResultValue>& arguments,
                                                            std::shared_ptr<Resources> scope);

enum BuiltinFlags : unsigned {
    kNoFlags = 0,
    // Refused when the compile plays waves through the FIFO.
    kFifoRestricted = 1,
    // Claims DIO external triggering before its device check.
    kClaimsDioFirst = 2,
    // Claims DIO or Tandem external triggering once its device check has
    // passed, before its arguments are looked at: a refused call still
    // marks the program as using it.
    kClaimsDio = 4,
    kClaimsTandem = 8,
    // Refused when a sequencer drives several cores (channel grouping above
    // 1), before its arguments are looked at: msg::kFunctionNotInMultiCore,
    // or for kNoChannelGrouping msg::kNotInChannelGrouping.
    kSingleCoreOnly = 16,
    kNoChannelGrouping = 32,
    // Makes something that lasts from its values (a wave): a call that
    // waits for a parameter's value does not run it with stand-ins.
    kWaitsForValues = 64,
};

// One name of the built-in registry with everything the dispatch needs to
// know before the body runs.
struct BuiltinRegistration {
    // What a program calls.
    std::string_view name;
    // The member that runs; device errors and the body's messages use this
    // name, also when the built-in was called under another name.
    std::string_view handler;
    // Null while the body is not part of the compiler yet: the call then
    // passes the deprecation, FIFO and device checks and fails as not
    // available.
    BuiltinBody body;
    // The AWG kinds the built-in accepts; kEveryAwgKind where it makes no
    // device check.
    AwgDeviceMask allowedKinds;
    // A deprecated name lists the names to use instead; empty otherwise.
    std::array<std::string_view, 2> replacements;
    // BuiltinFlags.
    unsigned flags;
    // The count and kinds of the arguments, checked before the body for
    // bound and unbound arguments alike (frontend/CallShape.hpp).
    CallShape shape;
    // What a call yields: void, var, wave, or notype for no value. A call
    // with an unbound argument yields an unbound value of this kind.
    VarType result;

    bool has(BuiltinFlags flag) const { return (flags & flag) != 0; }

    std::size_t replacementCount() const
    {
        return static_cast<std::size_t>(!replacements[0].empty()) + static_cast<std::size_t>(!replacements[1].empty());
    }
};

constexpr AwgDeviceMask kEveryAwgKind = awgmask::kAll;

}  // namespace velora
