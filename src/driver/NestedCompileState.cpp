/*
 * Counts the compiles open on the current thread. A compile started inside another saves the outer
 * compile's per-thread counters and identity counters on construction and restores them on
 * destruction.
 */
#include "driver/NestedCompileState.hpp"

#include "asm/Asm.hpp"
#include "asm/Node.hpp"

#include <utility>

namespace velora {

namespace {
// The compiles open on this thread.
thread_local uint32_t openCompiles = 0;
}  // namespace

NestedCompileState::NestedCompileState()
{
    // The first compile on a thread saves nothing, and its destructor leaves the counters as they
    // are.
    if (openCompiles != 0) {
        outer_.emplace(Outer{compileCounters::setAside(), Asm::idCounter(), Node::idCounter()});
    }
    ++openCompiles;
}

NestedCompileState::~NestedCompileState()
{
    --openCompiles;
    if (outer_) {
        compileCounters::restore(std::move(outer_->counters));
        Asm::resetIdCounter(outer_->recordIds);
        Node::resetIdCounter(outer_->nodeIds);
    }
}

}  // namespace velora
