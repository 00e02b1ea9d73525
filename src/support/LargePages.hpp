#pragma once

#include <cstddef>

namespace velora::large_pages {

// A fresh 4 KiB page costs 12-60 us on the machines this runs on, and a
// large program's lists, tree and tables touch thousands of them on a first
// compile. A 2 MiB page costs about as much as a few small ones. So blocks
// of at least kFromBytes are mapped on their own and asked to be backed by
// 2 MiB pages (transparent huge pages, which most systems grant to memory
// that asks for them); where the system does not, they stay in small pages
// and nothing else changes. Only the blocks themselves are advised: the
// heap and the host's settings are left alone.
constexpr std::size_t kFromBytes = std::size_t{1} << 20;
constexpr std::size_t kPageBytes = std::size_t{2} << 20;

// A block of `bytes`, aligned to kPageBytes and mapped apart, its length
// rounded up to whole large pages. Throws std::bad_alloc when the system
// has no room.
void* map(std::size_t bytes);
// Gives back a block from map() of the same `bytes`.
void unmap(void* block, std::size_t bytes) noexcept;

// Storage for an array: mapped apart from kFromBytes on, from the heap
// below. `release` must be given the same `bytes` as `allocate`.
inline void* allocate(std::size_t bytes)
{
    return bytes >= kFromBytes ? map(bytes) : ::operator new(bytes);
}
inline void release(void* block, std::size_t bytes) noexcept
{
    if (bytes >= kFromBytes) {
        unmap(block, bytes);
    } else {
        ::operator delete(block);
    }
}

}  // namespace velora::large_pages
