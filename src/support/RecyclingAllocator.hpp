#pragma once

#include <cstddef>
#include <new>

namespace velora {

namespace recycling {

// Blocks of one size that were given back, kept per thread for the next
// request of that size instead of going back to the heap. Code generation
// makes and drops a short-lived object per syntax-tree node; taking them from
// here costs a few instructions instead of a heap round trip.
//
// The list is plain data, so that reaching it costs one thread-local access
// and no initialisation check; only the first block given back on a thread
// touches the object that hands the blocks to the heap when the thread ends.
template <std::size_t Size>
class FreeBlocks {
public:
    static void* take()
    {
        List& list = list_;
        if (list.head != nullptr) {
            Block* block = list.head;
            list.head = block->next;
            --list.count;
            return block;
        }
        return ::operator new(Size);
    }

    static void give(void* pointer)
    {
        List& list = list_;
        if (!list.registered) {
            list.registered = true;
            releaseAtThreadEnd();
        }
        // Beyond a bound the blocks go back to the heap, so that one large
        // burst does not stay with the thread for good; so does every block
        // given back while the thread ends.
        if (list.ended || list.count >= kMostKept) {
            ::operator delete(pointer);
            return;
        }
        auto* block = static_cast<Block*>(pointer);
        block->next = list.head;
        list.head = block;
        ++list.count;
    }

private:
    struct Block {
        Block* next;
    };
    static_assert(Size >= sizeof(Block));
    static constexpr std::size_t kMostKept = 4096;

    struct List {
        Block* head;
        std::size_t count;
        bool registered;
        bool ended;
    };

    // Hands the thread's blocks to the heap when the thread ends.
    struct Release {
        ~Release()
        {
            List& list = list_;
            list.ended = true;
            while (list.head != nullptr) {
                Block* next = list.head->next;
                ::operator delete(list.head);
                list.head = next;
            }
            list.count = 0;
        }
    };

    static void releaseAtThreadEnd()
    {
        thread_local Release release;
        (void)release;
    }

    static inline thread_local List list_ = {};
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
