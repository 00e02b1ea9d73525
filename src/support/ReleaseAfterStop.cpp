#include "support/ReleaseAfterStop.hpp"

#include "support/CancelScope.hpp"
#include "support/ThreadState.hpp"

#include <cstdlib>
#include <utility>

namespace velora {

namespace {

constexpr std::size_t kMergingRequestBytes = 2048;

Leftover* takeFirstLeftover(ThreadState& thread) noexcept
{
    Leftover* taken = thread.firstLeftover;
    thread.firstLeftover = taken->next;
    if (thread.firstLeftover == nullptr) {
        thread.lastLeftover = nullptr;
    }
    return taken;
}

// The state of the compile on this thread; null while the thread ends.
CompileState* existingCompile() noexcept
{
    ThreadState* thread = ThreadState::existing();
    return thread != nullptr ? thread->compile : nullptr;
}

}  // namespace

StopReleaseScope::StopReleaseScope()
{
    ThreadState* thread = ThreadState::forThread();
    if (thread == nullptr) {
        return;  // the thread is ending: nothing is kept
    }
    CompileState& compile = *thread->compile;
    // Only the thread's outermost compile frees: one inside it runs in the
    // middle of the outer one and leaves what waits to the next.
    if (compile.releaseScopes == 0 && thread->compile == &thread->own) {
        while (thread->firstLeftover != nullptr) {
            stopIfCancelled();
            delete takeFirstLeftover(*thread);
        }
    }
    if (compile.releaseScopes++ == 0) {
        compile.stopped = false;
    }
}

StopReleaseScope::~StopReleaseScope()
{
    CompileState* compile = existingCompile();
    if (compile != nullptr && compile->releaseScopes != 0 && --compile->releaseScopes == 0) {
        compile->stopped = false;
    }
}

bool unwindingStop() noexcept
{
    const CompileState* compile = existingCompile();
    return compile != nullptr && compile->stopped;
}

void markStopped() noexcept
{
    CompileState* compile = existingCompile();
    if (compile != nullptr && compile->releaseScopes != 0) {
        compile->stopped = true;
    }
}

bool stopAskedWhileFreeing() noexcept
{
    const CompileState* compile = existingCompile();
    if (compile == nullptr || compile->cancelHook == nullptr) {
        return compile != nullptr && compile->stopped;
    }
    if (compile->stopped) {
        return true;
    }
    // A hook that fails cannot be asked again: what is left waits.
    bool asked = true;
    try {
        asked = compile->cancelHook->poll();
    } catch (...) {
    }
    if (asked) {
        markStopped();
    }
    return asked;
}

void mergeFreedSmallBlocks() noexcept
{
    // Beyond the sizes the heap serves from its per-thread caches; volatile,
    // as a compiler may drop an allocation nothing reads.
    void* volatile block = std::malloc(kMergingRequestBytes);
    std::free(block);
}

namespace detail {

void keepLeftover(Leftover* leftover) noexcept
{
    ThreadState* thread = ThreadState::existing();
    if (thread == nullptr) {
        const FreeingAtOnce atOnce;
        delete leftover;
        return;
    }
    (thread->lastLeftover != nullptr ? thread->lastLeftover->next : thread->firstLeftover) = leftover;
    thread->lastLeftover = leftover;
}

// Without the hook nothing asks either, so that an owner freed here does
// not hand itself on again.
FreeingAtOnce::FreeingAtOnce() noexcept : stopped_(unwindingStop()), hook_(nullptr)
{
    if (CompileState* compile = existingCompile()) {
        compile->stopped = false;
        hook_ = std::exchange(compile->cancelHook, nullptr);
    }
}

FreeingAtOnce::~FreeingAtOnce()
{
    if (CompileState* compile = existingCompile()) {
        compile->stopped = stopped_;
        compile->cancelHook = hook_;
    }
}

}  // namespace detail

}  // namespace velora
