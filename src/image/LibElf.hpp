#pragma once

#include <libelf.h>

#include <memory>

namespace velora::libelf {

// libelf refuses every call until the caller has announced the ELF version it
// speaks; this does that once per process. False when libelf is too old.
bool ready() noexcept;

// libelf keeps each thread's last error in thread-local data of its own,
// which the C library makes on the thread's first use of it and, when it
// has no memory for it then, ends the process instead of failing. Made by
// the module on every thread before the thread's first compile needs
// memory (as the module makes its own).
void prepareThread() noexcept;

// libelf's code for "out of memory".
inline constexpr int kOutOfMemory = 8;

// Forgets the thread's last libelf error. A call that succeeds may leave
// one of its own, so the error is read right after the call it belongs to.
inline void clearError() noexcept
{
    static_cast<void>(elf_errno());
}

// Reads and clears the thread's last libelf error; out of memory throws
// std::bad_alloc.
void throwIfOutOfMemory();

// Runs one libelf call and returns what it returned. Running out of memory
// is thrown as std::bad_alloc whatever the call returned: some calls fail
// half way and still return a result (a new section without its header).
template <typename Call>
auto checked(Call&& call)
{
    clearError();
    auto result = call();
    throwIfOutOfMemory();
    return result;
}

struct ElfEnd {
    void operator()(Elf* elf) const noexcept { elf_end(elf); }
};

// Owns one libelf descriptor; the file or memory it reads must outlive it.
using ElfHandle = std::unique_ptr<Elf, ElfEnd>;

}  // namespace velora::libelf
