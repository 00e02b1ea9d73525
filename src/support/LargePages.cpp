#include "support/LargePages.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace velora::large_pages {

namespace {

std::size_t roundedUp(std::size_t bytes)
{
    return (bytes + kPageBytes - 1) & ~(kPageBytes - 1);
}

}  // namespace

void* map(std::size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kPageBytes) {
        throw std::bad_alloc();
    }
    const std::size_t length = roundedUp(bytes);
    // A large page more than asked, so that an aligned stretch of the
    // length lies in it; the ends outside that stretch go back at once.
    void* raw = mmap(nullptr, length + kPageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        // Near the end of the address space a process may have (a limit,
        // or what an earlier failed compile left scattered), the length
        // alone may still fit; it lies in small pages where it is not
        // aligned.
        raw = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return raw;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kPageBytes - 1) & ~(std::uintptr_t{kPageBytes} - 1);
    const std::uintptr_t end = start + length + kPageBytes;
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    if (end > aligned + length) {
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    }
    void* block = reinterpret_cast<void*>(aligned);
    // Advice only: refused, the block is served in small pages.
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void unmap(void* block, std::size_t bytes) noexcept
{
    munmap(block, roundedUp(bytes));
}

}  // namespace velora::large_pages
