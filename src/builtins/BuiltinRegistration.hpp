#pragma once

#include "asm/EvalResultsHandle.hpp"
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

    bool has(BuiltinFlags flag) const { return (flags & flag) != 0; }

    std::size_t replacementCount() const
    {
        return static_cast<std::size_t>(!replacements[0].empty()) + static_cast<std::size_t>(!replacements[1].empty());
    }
};

constexpr AwgDeviceMask kEveryAwgKind = awgmask::kAll;

}  // namespace velora
