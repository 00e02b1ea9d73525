#pragma once

#include "wavetable/PageAllocator.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace velora {

struct DeviceConstants;

// Page-table placement of waves in FIFO play mode, for the duration of one
// allocation: the blocks placed so far, ordered by address, the page table
// of the wave memory, and the pages held by waves with a fixed place.
//
// Each search looks at the gaps between consecutive blocks and then at the
// gap behind the last block (or, with no block yet, from the first wave
// address on), up to the end of the 32-bit address range; since the page
// ring repeats, a search gives up on a gap one memory period past its start
// (looking only at the gap's tail after that). The first candidate accepted
// is placed as a new block.
class FifoPlacement {
public:
    struct Block {
        uint32_t start;
        uint32_t end;  // exclusive
        bool paged;    // its first pages are reserved in the page table
    };

    FifoPlacement(const DeviceConstants& constants, uint32_t firstAddress);

    // A small block in a page that already holds data of its own address.
    std::optional<Block> placePacked(uint32_t size);
    // A block whose first pages are reserved; placed unreserved when no page
    // is free at all.
    std::optional<Block> placeReserved(uint32_t size);
    // A block whose first pages stay clear of the fixed waves' pages.
    std::optional<Block> placeStreamed(uint32_t size);

    // Keeps the pages of the block's first pages free of streamed waves.
    void markFixed(const Block& block);

    const std::vector<Block>& getBlocks() const { return blocks; }

private:
    struct Gap {
        uint64_t start;
        uint64_t end;  // exclusive
        std::size_t insertAt;
    };
    enum class Verdict { eACCEPT, eNEXT_CANDIDATE };

    std::vector<Gap> gaps() const;
    Block insert(const Gap& gap, uint64_t start, uint32_t size, bool paged);
    uint64_t roundUp(uint64_t value, uint64_t unit) const;
    // Walks candidates through each gap from its start rounded up to
    // `align`, one page apart, while the size still fits before the gap's
    // end, until judge(candidate, gap end, paged) accepts one. The judge
    // must answer alike for candidates a memory size apart, except within
    // `tail` bytes of a gap's end.
    template <typename Judge>
    std::optional<Block> search(uint32_t size, uint64_t align, uint64_t tail, Judge judge);

    uint32_t pageSize;
    uint32_t smallWavePages;
    uint64_t alignment;
    uint64_t cursor;
    uint64_t limit;
    // The page ring's period: the wave memory size.
    uint64_t period;
    PageAllocator allocator;
    std::vector<Block> blocks;
    std::set<uint32_t> fixedPages;
};

}  // namespace velora
