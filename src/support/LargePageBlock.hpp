#pragma once

#include "support/LargePages.hpp"

#include <cstddef>
#include <utility>

namespace velora {

// One block of raw storage, owned, placed by large_pages::allocate: on the
// heap while small, in slices of shared 2 MiB pages beyond kMostHeapBytes. For
// arenas that grow a chunk at a time (see nextChunkBytes) and for tables of
// a size known when they are made.
class LargePageBlock {
public:
    LargePageBlock() = default;
    explicit LargePageBlock(std::size_t bytes) : block_(large_pages::allocate(bytes)), bytes_(bytes)
    {
    }
    ~LargePageBlock() { release(); }
    LargePageBlock(LargePageBlock&& other) noexcept
        : block_(std::exchange(other.block_, nullptr)), bytes_(std::exchange(other.bytes_, 0))
    {
    }
    LargePageBlock& operator=(LargePageBlock&& other) noexcept
    {
        if (this != &other) {
            release();
            block_ = std::exchange(other.block_, nullptr);
            bytes_ = std::exchange(other.bytes_, 0);
        }
        return *this;
    }

    // Aligned for any object.
    void* get() const { return block_; }
    std::size_t bytes() const { return bytes_; }

private:
    void release() noexcept
    {
        if (block_ != nullptr) {
            large_pages::release(block_, bytes_);
        }
    }

    void* block_ = nullptr;
    std::size_t bytes_ = 0;
};

// The bytes of the chunk that follows one of `bytes` in an arena that grows
// with the program: twice as many, so that a small program's arena stays
// small, up to kMostHeapChunkBytes; past that the program is large, and every
// further chunk is one slice of a shared large page, which costs about what
// a few small fresh pages do and spares the dozens that the same room takes
// in them, while the arena's last, part-filled chunk holds no more than a
// slice.
constexpr std::size_t kMostHeapChunkBytes = large_pages::kMostHeapBytes;
constexpr std::size_t nextChunkBytes(std::size_t bytes)
{
    return bytes * 2 <= kMostHeapChunkBytes ? bytes * 2 : large_pages::kSliceBytes;
}

}  // namespace velora
