#pragma once

#include "support/ThreadState.hpp"

#include <cstddef>
#include <new>

namespace velora {

namespace recycling {

// Blocks of one size that were given back, kept per thread (ThreadState.hpp)
// for the next request of that size instead of going back to the heap. Code
// generation makes and drops a short-lived object per syntax-tree node;
// taking them from here costs a few instructions instead of a heap round
// trip. Sizes share a list per step of kRecycledSizeStep bytes, and every
// block of a list has the step's full size.
template <std::size_t Size>
class FreeBlocks {
public:
    static void* take()
    {
        ThreadState* thread = ThreadState::existing();
        if (thread != nullptr) {
            RecycledBlocks& list = thread->recycled[kList];
            if (list.head != nullptr) {
                RecycledBlocks::Block* block = list.head;
                list.head = block->next;
                --list.count;
                return block;
            }
        }
        return ::operator new(kBlockBytes);
    }

    static void give(void* pointer)
    {
        // Beyond a bound the blocks go back to the heap, so that one large
        // burst does not stay with the thread for good; so does every block
        // given back while the thread ends, or on a thread without state
        // (making it here would need memory in a noexcept free).
        ThreadState* thread = ThreadState::existing();
        if (thread == nullptr || thread->recycled[kList].count >= kMostKept) {
            ::operator delete(pointer);
            return;
        }
        RecycledBlocks& list = thread->recycled[kList];
        auto* block = static_cast<RecycledBlocks::Block*>(pointer);
        block->next = list.head;
        list.head = block;
        ++list.count;
    }

private:
    static_assert(Size >= sizeof(RecycledBlocks::Block) && Size <= kMostRecycledBytes);
    static constexpr std::size_t kList = (Size - 1) / kRecycledSizeStep;
    static constexpr std::size_t kBlockBytes = (kList + 1) * kRecycledSizeStep;
    static constexpr std::size_t kMostKept = 4096;
};

}  // namespace recycling

// An allocator that serves single objects from the thread's recycled blocks
// of their size (arrays from the heap). Meant for std::allocate_shared of
// objects that are made and dropped at a high rate.
template <typename T>
class RecyclingAllocator {
    // A block must hold the link of the free list; smaller objects go to the heap.
    static constexpr bool kRecycled = sizeof(T) >= sizeof(void*);

public:
    using value_type = T;

    RecyclingAllocator() = default;
    template <typename U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if constexpr (kRecycled) {
            if (count == 1) {
                return static_cast<T*>(recycling::FreeBlocks<sizeof(T)>::take());
            }
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }

    void deallocate(T* pointer, std::size_t count) noexcept
    {
        if constexpr (kRecycled) {
            if (count == 1) {
                recycling::FreeBlocks<sizeof(T)>::give(pointer);
                return;
            }
        }
        ::operator delete(pointer);
    }

    template <typename U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept
    {
        return true;
    }
};

}  // namespace velora
