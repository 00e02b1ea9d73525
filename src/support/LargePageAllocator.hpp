#pragma once

#include "support/LargePages.hpp"

#include <cstddef>
#include <type_traits>

namespace velora {

// A standard allocator whose large arrays lie in 2 MiB pages (see
// LargePages.hpp): for the containers that grow with the program. Arrays of
// up to large_pages::kMostHeapBytes come from the heap, larger ones from
// slices of shared large pages, and beyond a page from a mapping of their own.
template <class T>
class LargePageAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    LargePageAllocator() noexcept = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(large_pages::allocate(count * sizeof(T))); }
    void deallocate(T* items, std::size_t count) noexcept { large_pages::release(items, count * sizeof(T)); }

    friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) noexcept { return true; }
};

}  // namespace velora
