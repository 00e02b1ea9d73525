#pragma once

#include <cstddef>

namespace velora::large_pages {

// A fresh 4 KiB page costs 12-60 us on the machines this runs on, and a
// large program's lists, tree and tables touch thousands of them on a first
// compile. A 2 MiB page costs about as much as a few small ones. So blocks
// larger than kMostHeapBytes live in memory that is asked to be backed by
// 2 MiB pages (transparent huge pages, which most systems grant to memory
// that asks for them); where the system does not, they stay in small pages
// and nothing else changes. Only our own blocks are advised: the heap and
// the host's settings are left alone.
//
// A large page is committed whole the first time it is touched, so a block
// of a quarter page must not hold a page of its own: blocks up to a page
// are cut in slices of kSliceBytes from pages that all of them share, and
// only what is larger than a page is mapped apart. A growing arena wastes
// at most the rest of its last slice, not of its last page.
//
// Users: every list of records (asm/AsmStorage.hpp), the program's pieces
// after the first (asm/AsmPieces.hpp), the graph nodes after their first
// block (asm/NodeArena.hpp), the program text, the names of a large scope,
// the arenas of the syntax tree and its symbols (chunks doubling up to
// 128 KiB, then one slice each), and tables touched whole when made (the
// name indexes of a scope and of the symbols, a scope's function index, a
// long child list's slots, the index of line starts, the bucket arrays of
// the wave table's look-ups). The first block of anything stays on the
// heap, so a small program maps no large page.
constexpr std::size_t kPageBytes = std::size_t{2} << 20;
constexpr std::size_t kSliceBytes = std::size_t{256} << 10;
// Half a slice: a block just short of a slice, such as a slice's worth of
// whole records, is still cut from one.
constexpr std::size_t kMostHeapBytes = kSliceBytes / 2;

// A block of `bytes`, aligned to kPageBytes and mapped apart, its length
// rounded up to whole large pages; where the room for aligning it is not to
// be had, the same length unaligned. Throws std::bad_alloc when the system
// has no room.
void* map(std::size_t bytes);
// Gives back a block from map() of the same `bytes`.
void unmap(void* block, std::size_t bytes) noexcept;

// Up to kPageBytes: whole slices, next to each other in one
// shared large page, aligned to kSliceBytes; from the heap when no page can
// be mapped, as near the end of a process's address space. Any thread may
// give back what any thread took. Throws std::bad_alloc when the system has
// no room.
void* takeSlices(std::size_t bytes);
// Gives back a block from takeSlices() of the same `bytes`.
void giveSlices(void* block, std::size_t bytes) noexcept;

// Storage for an array: from the heap up to kMostHeapBytes, in slices of
// shared large pages up to kPageBytes, mapped apart beyond. `release` must
// be given the same `bytes` as `allocate`.
inline void* allocate(std::size_t bytes)
{
    if (bytes <= kMostHeapBytes) {
        return ::operator new(bytes);
    }
    return bytes <= kPageBytes ? takeSlices(bytes) : map(bytes);
}
inline void release(void* block, std::size_t bytes) noexcept
{
    if (bytes <= kMostHeapBytes) {
        ::operator delete(block);
    } else if (bytes <= kPageBytes) {
        giveSlices(block, bytes);
    } else {
        unmap(block, bytes);
    }
}

}  // namespace velora::large_pages
