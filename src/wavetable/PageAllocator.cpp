#include "wavetable/PageAllocator.hpp"

#include <algorithm>

namespace velora {

PageAllocator::PageAllocator(uint32_t memorySize, uint32_t pageSize, uint32_t maxPages)
    : memorySize(memorySize),
      pageSize(pageSize),
      maxPages(maxPages),
      pages(pageSize == 0 ? 0 : memorySize / pageSize, kFree),
      freePages(static_cast<uint32_t>(pages.size()))
{
}

uint32_t PageAllocator::pageOf(uint32_t address) const
{
    if (memorySize == 0 || pageSize == 0) {
        return 0;
    }
    // Addresses wrap onto the ring: with memory 4096 and page 1024, address 5000 has offset 904
    // and uses page 0.
    return address % memorySize / pageSize;
}

bool PageAllocator::pageHolds(uint32_t page, uint32_t pageAddress) const
{
    return page < pages.size() && pages[page] == int64_t{pageAddress};
}

uint32_t PageAllocator::tryAllocate(uint32_t address, uint32_t bytes)
{
    if (bytes == 0 || memorySize == 0 || pageSize == 0) {
        return 0;
    }
    // The span is capped at maxPages pages, and 64-bit arithmetic keeps offset plus bytes from
    // overflowing.
    const uint64_t n = std::min<uint64_t>(bytes, uint64_t{pageSize} * maxPages);
    const uint64_t offset = address % memorySize;
    if (offset + n > memorySize) {
        return 0;
    }
    const uint64_t first = offset / pageSize;
    const uint64_t last = (offset + n - 1) / pageSize;
    if (last >= pages.size()) {
        return 0;
    }
    // Every page is checked before any is marked, so a refusal leaves the pages as they were.
    for (uint64_t page = first; page <= last; ++page) {
        if (pages[page] != kFree) {
            return 0;
        }
    }
    // The base is the full address aligned down, not the offset: address 5000 with page 1024
    // stores 4096 in page 0, which pageHolds then matches.
    const uint64_t base = address / pageSize * uint64_t{pageSize};
    for (uint64_t page = first; page <= last; ++page) {
        pages[page] = static_cast<int64_t>(base + (page - first) * pageSize);
    }
    const auto taken = static_cast<uint32_t>(last - first + 1);
    // The count is clamped so freePages cannot wrap below zero.
    freePages = taken > freePages ? 0 : freePages - taken;
    return static_cast<uint32_t>(n);
}

}  // namespace velora
