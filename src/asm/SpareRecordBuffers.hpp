#pragma once

#include "asm/Asm.hpp"

#include <vector>

namespace velora {

// Emptied record buffers kept per thread: short lists' first runs and the
// program's pieces, so that the next lists and the next compile fill memory
// touched before instead of allocating, or mapping fresh pages. One plain
// pointer per thread reaches them: the room for thread-local data that the
// C library keeps for modules loaded late is small, and every byte of it is
// taken.
struct SpareRecordBuffers {
    std::vector<std::vector<Asm>> runs;
    std::vector<std::vector<Asm>> pieces;

    // The thread's spares, made on first use; null while the thread ends.
    static SpareRecordBuffers* forThread();
    // The same without making them: null when there are none.
    static SpareRecordBuffers* existing() noexcept;
};

}  // namespace velora
