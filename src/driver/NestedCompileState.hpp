#pragma once

#include "frontend/CompileCounters.hpp"

#include <cstdint>
#include <optional>

namespace velora {

// A compile may start on a thread that is compiling already: the Python
// signal handlers that a compile's poll for pending signals runs are the
// caller's code, and may compile. What a compile numbers per thread (the
// registers, labels, record and node identities, the random engine of the
// random built-ins, and the undos of the passes it has open) is set aside for such a compile while it lives and
// given back when it ends, so that the outer compile goes on as if nothing
// had run. The rest of the per-thread state needs nothing: the hook of the
// cancel scope and the tracing span are restored by their own scopes, the
// kept buffers and pools are taken whole and handed back whole, and the
// scopes' look-up shortcuts only grow stale.
class NestedCompileState {
public:
    NestedCompileState();
    ~NestedCompileState();
    NestedCompileState(const NestedCompileState&) = delete;
    NestedCompileState& operator=(const NestedCompileState&) = delete;

private:
    struct Outer {
        compileCounters::Saved counters;
        int32_t recordIds;
        int32_t nodeIds;
    };
    // Set only for a compile inside another.
    std::optional<Outer> outer_;
};

}  // namespace velora
