#include "support/ReleaseAfterStop.hpp"

#include "support/CancelScope.hpp"
#include "support/ThreadHeapObject.hpp"

namespace velora {

namespace {

// Kept in the order handed over: the driver, which owns the rest, comes
// after what the stop unwound before it. The thread's open scopes and
// whether a stop unwinds them live here too, so that the module's
// thread-local block grows by one pointer only.
struct Leftovers {
    Leftover* first = nullptr;
    Leftover* last = nullptr;
    unsigned scopes = 0;
    bool stopped = false;

    Leftover* takeFirst() noexcept
    {
        Leftover* taken = first;
        first = taken->next;
        if (first == nullptr) {
            last = nullptr;
        }
        return taken;
    }
    ~Leftovers()
    {
        while (first != nullptr) {
            delete takeFirst();
        }
    }
};

using ThreadLeftovers = ThreadHeapObject<Leftovers>;

}  // namespace

StopReleaseScope::StopReleaseScope()
{
    Leftovers* kept = ThreadLeftovers::forThread();
    if (kept == nullptr) {
        return;  // the thread is ending: nothing is kept
    }
    if (kept->scopes == 0) {
        while (kept->first != nullptr) {
            stopIfCancelled();
            delete kept->takeFirst();
        }
        kept->stopped = false;
    }
    ++kept->scopes;
}

StopReleaseScope::~StopReleaseScope()
{
    Leftovers* kept = ThreadLeftovers::existing();
    if (kept != nullptr && kept->scopes != 0 && --kept->scopes == 0) {
        kept->stopped = false;
    }
}

bool unwindingStop() noexcept
{
    const Leftovers* kept = ThreadLeftovers::existing();
    return kept != nullptr && kept->stopped;
}

void markStopped() noexcept
{
    Leftovers* kept = ThreadLeftovers::existing();
    if (kept != nullptr && kept->scopes != 0) {
        kept->stopped = true;
    }
}

namespace detail {

void keepLeftover(Leftover* leftover) noexcept
{
    Leftovers* kept = ThreadLeftovers::existing();
    if (kept == nullptr) {
        const FreeingAtOnce atOnce;
        delete leftover;
        return;
    }
    (kept->last != nullptr ? kept->last->next : kept->first) = leftover;
    kept->last = leftover;
}

FreeingAtOnce::FreeingAtOnce() noexcept : stopped_(unwindingStop())
{
    if (Leftovers* kept = ThreadLeftovers::existing()) {
        kept->stopped = false;
    }
}

FreeingAtOnce::~FreeingAtOnce()
{
    if (Leftovers* kept = ThreadLeftovers::existing()) {
        kept->stopped = stopped_;
    }
}

}  // namespace detail

}  // namespace velora
