#pragma once

#include <cstdint>
#include <vector>

namespace velora {

// The wave memory as a ring of pages, each free or holding the data of one
// page-aligned wave address. Wave placement asks it whether the first pages
// of a wave can be kept in wave memory at the wave's address.
class PageAllocator {
public:
    PageAllocator(uint32_t memorySize, uint32_t pageSize, uint32_t maxPages);

    // Reserves the pages that the first min(bytes, pageSize × maxPages)
    // bytes at the address use; the bytes reserved, or 0 when a page is
    // taken, the bytes would wrap past the end of the memory, or bytes is 0.
    uint32_t tryAllocate(uint32_t address, uint32_t bytes);

    // The page an address uses.
    uint32_t pageOf(uint32_t address) const;
    // Whether the page holds the data of this page-aligned address.
    bool pageHolds(uint32_t page, uint32_t pageAddress) const;
    uint32_t getFreePages() const { return freePages; }

private:
    static constexpr int64_t kFree = -1;

    uint32_t memorySize;
    uint32_t pageSize;
    uint32_t maxPages;
    // kFree, or the page-aligned address whose data the page holds.
    std::vector<int64_t> pages;
    uint32_t freePages;
};

}  // namespace velora
