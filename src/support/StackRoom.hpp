#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velora {

// What a deep recursion of a compile (the evaluation of nested statements
// and expressions) asks before it goes one level deeper: the nesting limit
// bounds the depth, but not every thread's stack holds that depth (Python
// threads may be started with a stack of a few hundred kB). The room is the
// distance from the caller's frame down to the low end of the thread's own
// stack, whose bounds are read once per thread.
//
// Only the evaluation asks: the parser is table-driven, with its stack of
// states on the heap, and look-ups that walk up the scopes (a function by
// name) loop rather than recurse, as a deep program has thousands of nested
// scopes.

// Bytes a deep walk keeps free below its deepest level: for the work a level
// does without asking (a built-in, a message, throwing the error itself)
// and for the Python code a poll for pending signals may run. A quarter of
// a smaller stack, on which a short program compiles as it always did.
inline constexpr std::size_t kStackReserve = std::size_t{64} << 10;

// Whether the calling thread's stack has less than the reserve left below
// the caller. False where the stack's bounds cannot be read.
bool stackRunningOut() noexcept;

// The lowest frame address of the calling thread that leaves the reserve
// below it (1 where the bounds cannot be read), for a walk that keeps it and
// asks belowStackFloor at every level without a thread-local look-up.
uintptr_t stackFloor() noexcept;
inline bool belowStackFloor(uintptr_t floor) noexcept
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < floor;
}

// The error of a walk that stopped there: the nesting `depth` it reached
// during `stage` ("program evaluation"), and the nesting `limit` a thread
// with a larger stack holds.
std::string nestingTooDeepForStack(uint64_t depth, uint64_t limit, const char* stage);

}  // namespace velora
