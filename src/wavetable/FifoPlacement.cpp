/*
 * Places wave blocks in page-mapped wave memory for FIFO play. gaps lists the free ranges around
 * the address-ordered blocks, search walks page-spaced candidates through them and lets a judge
 * decide, and insert puts the accepted block at its gap's slot so the order holds. placePacked
 * tries one aligned candidate per gap, placeReserved reserves pages through the PageAllocator, and
 * placeStreamed avoids pages recorded by markFixed. So only blocks marked before a streamed
 * placement are kept clear of it.
 */
#include "wavetable/FifoPlacement.hpp"

#include "support/DeviceConstants.hpp"

namespace velora {

FifoPlacement::FifoPlacement(const DeviceConstants& constants, uint32_t firstAddress)
    : pageSize(constants.pageSize),
      smallWavePages(constants.maxFifoLoadPages),
      alignment(constants.waveAlignment),
      cursor(firstAddress),
      limit(0xFFFFFFFFu),
      period(constants.waveMemorySize),
      allocator(constants.waveMemorySize, constants.pageSize, constants.maxFifoLoadPages)
{
}

uint64_t FifoPlacement::roundUp(uint64_t value, uint64_t unit) const
{
    return unit == 0 ? value : (value + unit - 1) / unit * unit;
}

// Blocks [0,100) and [300,400) give the gaps [100,300) at slot 1 and [400,limit) at slot 2; space
// before the first block is never offered, and with no block the one gap runs from the cursor.
std::vector<FifoPlacement::Gap> FifoPlacement::gaps() const
{
    std::vector<Gap> result;
    if (blocks.empty()) {
        result.push_back({cursor, limit, 0});
        return result;
    }
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        result.push_back({blocks[i - 1].end, blocks[i].start, i});
    }
    result.push_back({blocks.back().end, limit, blocks.size()});
    return result;
}

FifoPlacement::Block FifoPlacement::insert(const Gap& gap, uint64_t start, uint32_t size, bool paged)
{
    const Block block{static_cast<uint32_t>(start), static_cast<uint32_t>(start + size), paged};
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(gap.insertAt), block);
    return block;
}

template <typename Judge>
std::optional<FifoPlacement::Block> FifoPlacement::search(uint32_t size, uint64_t align, uint64_t tail, Judge judge)
{
    // A candidate is judged by the pages its address uses, and the page of an
    // address repeats every memory size bytes: once a whole period of
    // candidates was refused, the rest of the gap is refused too, except its
    // last `tail` bytes, where fewer of a block's pages lie inside the gap.
    const bool periodic = period != 0 && pageSize != 0 && period % pageSize == 0;
    for (const Gap& gap : gaps()) {
        const uint64_t first = roundUp(gap.start, align);
        // With pageSize 0 the candidate would not move; the check after the judge ends the loop on
        // the first refusal.
        for (uint64_t candidate = first; candidate >= gap.start && candidate < gap.end; candidate += pageSize) {
            if (periodic && candidate - first >= period) {
                const uint64_t tailStart = gap.end > tail ? gap.end - tail : 0;
                if (candidate < tailStart) {
                    // Example: period 0x10000, page 0x1000, first 0, gap end 0x30000 and tail
                    // 0x3000; at candidate 0x10000 the walk jumps to 0x2D000.
                    candidate = first + roundUp(tailStart - first, pageSize);
                    if (candidate >= gap.end) {
                        break;
                    }
                }
            }
            const uint64_t room = gap.end - candidate;
            // Later candidates leave even less room, so the rest of this gap is skipped.
            if (room < size) {
                break;
            }
            bool paged = false;
            const Verdict verdict = judge(candidate, gap.end, paged);
            if (verdict == Verdict::eACCEPT) {
                return insert(gap, candidate, size, paged);
            }
            // Less than a page of room means the next candidate would start past the gap's end.
            if (room < pageSize || pageSize == 0) {
                break;
            }
        }
    }
    return std::nullopt;
}

std::optional<FifoPlacement::Block> FifoPlacement::placePacked(uint32_t size)
{
    for (const Gap& gap : gaps()) {
        // One candidate per gap: the gap's start, aligned.
        const uint64_t candidate = roundUp(gap.start, alignment);
        if (candidate > gap.end || gap.end - candidate < size) {
            continue;
        }
        const uint64_t pageStart = pageSize == 0 ? candidate : candidate / pageSize * pageSize;
        // The page the candidate falls in must already hold the data at pageStart; otherwise this
        // gap is passed over.
        if (!allocator.pageHolds(allocator.pageOf(static_cast<uint32_t>(candidate)),
                                 static_cast<uint32_t>(pageStart))) {
            continue;
        }
        const uint64_t nextBoundary = pageStart + pageSize;
        // Example with 0x1000-byte pages: candidate 0x1F00 leaves 0x100 bytes in its page, so a
        // 0x80-byte block is accepted.
        if (nextBoundary >= gap.end || pageSize - (candidate - pageStart) >= size) {
            return insert(gap, candidate, size, false);
        }
    }
    return std::nullopt;
}

std::optional<FifoPlacement::Block> FifoPlacement::placeReserved(uint32_t size)
{
    // Blocks larger than a page start on a multiple of smallWavePages pages, for example 0x4000
    // for four 0x1000-byte pages.
    const uint64_t step = size > pageSize ? uint64_t{pageSize} * smallWavePages : pageSize;
    // Whether the pages are free depends on the page ring alone.
    return search(size, step, 0, [&](uint64_t candidate, uint64_t, bool& paged) {
        // With no free page at all the block is accepted without a reservation, and paged stays
        // false.
        if (allocator.getFreePages() == 0) {
            return Verdict::eACCEPT;
        }
        if (allocator.tryAllocate(static_cast<uint32_t>(candidate), size) != 0) {
            paged = true;
            return Verdict::eACCEPT;
        }
        return Verdict::eNEXT_CANDIDATE;
    });
}

std::optional<FifoPlacement::Block> FifoPlacement::placeStreamed(uint32_t size)
{
    // Near a gap's end only the pages inside the gap are looked at.
    const uint64_t tail = smallWavePages == 0 ? 0 : uint64_t{smallWavePages - 1} * pageSize;
    return search(size, pageSize, tail, [&](uint64_t candidate, uint64_t gapEnd, bool&) {
        for (uint32_t k = 0; k < smallWavePages; ++k) {
            const uint64_t address = candidate + uint64_t{k} * pageSize;
            if (address >= gapEnd) {
                break;
            }
            if (fixedPages.count(allocator.pageOf(static_cast<uint32_t>(address))) != 0) {
                return Verdict::eNEXT_CANDIDATE;
            }
        }
        return Verdict::eACCEPT;
    });
}

void FifoPlacement::markFixed(const Block& block)
{
    // Covers the same first pages, cut off at the block's end, that placeStreamed checks for each
    // candidate.
    for (uint32_t k = 0; k < smallWavePages; ++k) {
        const uint64_t address = uint64_t{block.start} + uint64_t{k} * pageSize;
        if (address >= block.end) {
            break;
        }
        fixedPages.insert(allocator.pageOf(static_cast<uint32_t>(address)));
    }
}

}  // namespace velora
