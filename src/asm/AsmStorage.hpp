#pragma once

// Included at the end of Asm.hpp, so that every list of records sees it.
//
// Every list of records, std::vector<Asm>, takes its storage from here: the
// program list and its pieces grow with the program to megabytes, and are
// built afresh on every compile, so their storage goes to large pages (see
// support/LargePages.hpp). Standard library templates may be specialised
// for the program's own types; doing it here, rather than naming an
// allocator in each of the many places a list of records is spelled out,
// keeps those places as they are.

#include "support/LargePages.hpp"

#include <cstddef>
#include <memory>
#include <type_traits>

template <>
class std::allocator<velora::Asm> {
public:
    using value_type = velora::Asm;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    allocator() noexcept = default;
    allocator(const allocator&) noexcept = default;
    template <class U>
    allocator(const allocator<U>&) noexcept
    {
    }
    allocator& operator=(const allocator&) noexcept = default;

    velora::Asm* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(velora::Asm)) {
            throw std::bad_array_new_length();
        }
        return static_cast<velora::Asm*>(velora::large_pages::allocate(count * sizeof(velora::Asm)));
    }
    void deallocate(velora::Asm* records, std::size_t count) noexcept
    {
        velora::large_pages::release(records, count * sizeof(velora::Asm));
    }

    friend bool operator==(const allocator&, const allocator&) noexcept { return true; }
};
