/*
 * Wraps libelf's one-time version handshake, a per-thread error reset, and conversion of its
 * out-of-memory error into std::bad_alloc.
 */
#include "image/LibElf.hpp"

#include <new>

namespace velora::libelf {

bool ready() noexcept
{
    static const bool known = elf_version(EV_CURRENT) != EV_NONE;
    return known;
}

void prepareThread() noexcept
{
    clearError();
}

void throwIfOutOfMemory()
{
    if (elf_errno() == kOutOfMemory) {
        throw std::bad_alloc();
    }
}

}  // namespace velora::libelf
