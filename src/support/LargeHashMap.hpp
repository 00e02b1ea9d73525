#pragma once

#include "support/CancelScope.hpp"
#include "support/LargePageAllocator.hpp"

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>

namespace velora {

// Storage for a hash map of many entries. Its bucket array is zeroed whole
// each time the map grows: a table of a million buckets in fresh memory
// faults 8 MiB in one stretch, tens of milliseconds that ask nothing. So a
// large block is touched first, a page at a time, asking the compile to stop
// between pieces of kCancelPieceBytes; the zeroing after finds it faulted. A
// stop asked meanwhile gives the block back and throws CompileCancelled
// before the map has changed. Otherwise it is a LargePageAllocator: small
// blocks (the nodes) come from the heap, large ones lie in large pages.
template <class T>
class PagedInPiecesAllocator : public LargePageAllocator<T> {
public:
    PagedInPiecesAllocator() noexcept = default;
    template <class U>
    PagedInPiecesAllocator(const PagedInPiecesAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        T* items = LargePageAllocator<T>::allocate(count);
        const std::size_t bytes = count * sizeof(T);
        if (bytes > kCancelPieceBytes) {
            try {
                touchInPieces(reinterpret_cast<volatile std::byte*>(items), bytes);
            } catch (...) {
                this->deallocate(items, count);
                throw;
            }
        }
        return items;
    }

private:
    static constexpr std::size_t kSmallPageBytes = 4096;

    static void touchInPieces(volatile std::byte* block, std::size_t bytes)
    {
        for (std::size_t at = 0; at < bytes; at += kSmallPageBytes) {
            if (at != 0 && at % kCancelPieceBytes == 0) {
                stopIfCancelled();
            }
            block[at] = std::byte{0};
        }
    }
};

// A hash map that may grow to hundreds of thousands of entries while a
// compile runs (the wave table's look-ups).
template <class Key, class Value, class Hash = std::hash<Key>>
using LargeHashMap =
    std::unordered_map<Key, Value, Hash, std::equal_to<Key>, PagedInPiecesAllocator<std::pair<const Key, Value>>>;

}  // namespace velora
