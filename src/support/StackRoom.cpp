#include "support/StackRoom.hpp"

#include "support/ThreadState.hpp"

#include <pthread.h>

#include <algorithm>

namespace velora {

namespace {

// Stands for a stack whose bounds could not be read: no frame lies below it.
constexpr uintptr_t kNoFloor = 1;

uintptr_t readStackFloor() noexcept
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return kNoFloor;
    }
    void* low = nullptr;
    std::size_t size = 0;
    const int result = pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    if (result != 0 || low == nullptr) {
        return kNoFloor;
    }
    return reinterpret_cast<uintptr_t>(low) + std::min(kStackReserve, size / 4);
}

}  // namespace

uintptr_t stackFloor() noexcept
{
    // The floor is kept with the thread's state; a thread that has none (it
    // is ending) reads its stack's bounds anew.
    ThreadState* thread = ThreadState::existing();
    uintptr_t floor = thread != nullptr ? thread->stackFloor : 0;
    if (floor == 0) {
        floor = readStackFloor();
        if (thread != nullptr) {
            thread->stackFloor = floor;
        }
    }
    return floor;
}

bool stackRunningOut() noexcept
{
    return belowStackFloor(stackFloor());
}

std::string nestingTooDeepForStack(uint64_t depth, uint64_t limit, const char* stage)
{
    return "Nesting too deep for this thread's stack: depth " + std::to_string(depth) + " reached during " +
           stage + " (the nesting limit is " + std::to_string(limit) +
           "; a thread with a larger stack compiles it)";
}

}  // namespace velora
