#include "support/ThreadState.hpp"

#include "support/ReleaseAfterStop.hpp"

namespace velora {

namespace detail {
// Plain data with a constant start, so that reaching it costs one access and
// no initialisation check.
constinit thread_local ThreadStateSlot threadStateSlot = {nullptr, false};
}  // namespace detail

namespace {

// Frees the thread's state when the thread ends.
struct Release {
    ~Release()
    {
        // Gone from the slot first: freeing the state may free owners that
        // look for it.
        ThreadState* state = detail::threadStateSlot.state;
        detail::threadStateSlot = {nullptr, true};
        delete state;
    }
};

}  // namespace

ThreadState* ThreadState::make()
{
    if (detail::threadStateSlot.ended) {
        return nullptr;
    }
    auto* state = new ThreadState();
    // Its destructor is registered with the thread on this first pass; it is
    // the only other thread-local, and only the slow way here reaches it.
    thread_local const Release release;
    (void)release;
    detail::threadStateSlot.state = state;
    return state;
}

ThreadState::~ThreadState()
{
    while (firstLeftover != nullptr) {
        Leftover* leftover = firstLeftover;
        firstLeftover = leftover->next;
        delete leftover;
    }
    for (RecycledBlocks& blocks : recycled) {
        while (blocks.head != nullptr) {
            RecycledBlocks::Block* next = blocks.head->next;
            ::operator delete(blocks.head);
            blocks.head = next;
        }
    }
}

CompileStateScope::CompileStateScope() : thread_(ThreadState::current()), outer_(thread_.compile)
{
    if (thread_.compilesOpen != 0) {
        inner_.emplace();
        thread_.compile = &*inner_;
    } else {
        // The thread's own state serves compile after compile.
        thread_.own.internalFault = nullptr;
    }
    ++thread_.compilesOpen;
}

CompileStateScope::~CompileStateScope()
{
    --thread_.compilesOpen;
    thread_.compile = outer_;
}

}  // namespace velora
