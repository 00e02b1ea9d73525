#pragma once

#include <libelf.h>

#include <memory>

namespace velora::libelf {

// libelf refuses every call until the caller has announced the ELF version it
// speaks; this does that once per process. False when libelf is too old.
bool ready() noexcept;

struct ElfEnd {
    void operator()(Elf* elf) const noexcept { elf_end(elf); }
};

// Owns one libelf descriptor; the file or memory it reads must outlive it.
using ElfHandle = std::unique_ptr<Elf, ElfEnd>;

}  // namespace velora::libelf
