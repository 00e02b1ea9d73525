#pragma once

#include "asm/Asm.hpp"
#include "support/ThreadState.hpp"

#include <vector>

namespace velora {

// Emptied record buffers kept per thread: short lists' first runs and the
// program's pieces of both sizes, so that the next lists and the next
// compile fill memory touched before instead of allocating, or mapping
// fresh pages.
struct SpareRecordBuffers {
    std::vector<std::vector<Asm>> runs;
    std::vector<std::vector<Asm>> pieces;
    std::vector<std::vector<Asm>> largePieces;

    // The thread's spares, made on first use; null while the thread ends.
    static SpareRecordBuffers* forThread() { return Part::forThread(); }
    // The same without making them: null when there are none.
    static SpareRecordBuffers* existing() noexcept { return Part::existing(); }

private:
    using Part = ThreadPart<SpareRecordBuffers, &ThreadState::spareRecordBuffers>;
};

}  // namespace velora
