#pragma once

// For test programs linked with the allocation-failure injector
// (AllocFailureShim.c): runs code with every heap allocation of the calling
// thread failing and tells how many it tried.

#include <cstdlib>
#include <optional>

extern "C" void ordo_alloc_failure_arm(long k, int fromThenOn);
extern "C" long ordo_alloc_failure_disarm();

namespace velora::testing_support {

// The allocations `work` tried, each of which failed; none when the injector
// is not reached (a sanitizer's allocator stands before it).
template <typename Work>
std::optional<long> allocationsTriedWithoutMemory(Work&& work)
{
    // Through a volatile, so that the compiler cannot drop the pair.
    static void* volatile probe;
    ordo_alloc_failure_arm(1, 1);
    probe = std::malloc(16);
    const long probed = ordo_alloc_failure_disarm();
    std::free(probe);
    if (probed != 1) {
        return std::nullopt;
    }
    ordo_alloc_failure_arm(1, 1);
    work();
    return ordo_alloc_failure_disarm();
}

}  // namespace velora::testing_support
