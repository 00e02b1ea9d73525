#pragma once

#include <cstddef>
#include <new>

namespace velora {

namespace recycling {

// Blocks of one size that were given back, kept per thread for the next
// request of that size instead of going back to the heap. Code generation
// makes and drops a short-lived object per syntax-tree node; taking them from
// here costs a few instructions instead of a heap round trip.
template <std::size_t Size>
class FreeBlocks {
public:
    ~FreeBlocks()
    {
        alive_ = false;
        while (head_ != nullptr) {
            Block* next = head_->next;
            ::operator delete(head_);
            head_ = next;
        }
    }

    static void* take()
    {
        FreeBlocks& blocks = forThread();
        if (alive_ && blocks.head_ != nullptr) {
            Block* block = blocks.head_;
            blocks.head_ = block->next;
            --blocks.count_;
            return block;
        }
        return ::operator new(Size);
    }

    static void give(void* pointer)
    {
        FreeBlocks& blocks = forThread();
        // Beyond a bound the blocks go back to the heap, so that one large
        // burst does not stay with the thread for good.
        if (!alive_ || blocks.count_ >= kMostKept) {
            ::operator delete(pointer);
            return;
        }
        auto* block = static_cast<Block*>(pointer);
        block->next = blocks.head_;
        blocks.head_ = block;
        ++blocks.count_;
    }

private:
    struct Block {
        Block* next;
    };
    static_assert(Size >= sizeof(Block));
    static constexpr std::size_t kMostKept = 4096;

    static FreeBlocks& forThread()
    {
        thread_local FreeBlocks blocks;
        return blocks;
    }

    // Blocks given back while the thread's list is being destroyed go to
    // the heap.
    static inline thread_local bool alive_ = true;
    Block* head_ = nullptr;
    std::size_t count_ = 0;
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
