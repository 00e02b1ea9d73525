#include "frontend/UndoStack.hpp"

#include "support/ReleaseAfterStop.hpp"

#include <algorithm>
#include <cstdint>

namespace velora {

namespace {

// A block holds the undos of many passes; a larger undo gets a block of its own.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

// The first offset from `used` at which an object aligned to `align` can
// start in a block at `base`.
std::size_t alignedOffset(const std::byte* base, std::size_t used, std::size_t align)
{
    // Alignments are powers of two.
    const auto address = reinterpret_cast<std::uintptr_t>(base) + used;
    return used + ((align - (address & (align - 1))) & (align - 1));
}

}  // namespace

UndoStack::Place UndoStack::allocate(std::size_t size, std::size_t align)
{
    // Objects go in order of blocks and offsets, so that the newest one is
    // always on top; blocks past the current one are free.
    for (std::size_t block = current_; block < blocks_.size(); ++block) {
        const std::size_t from = block == current_ ? used_ : 0;
        const std::size_t start = alignedOffset(blocks_[block].bytes.get(), from, align);
        if (start + size <= blocks_[block].size) {
            current_ = block;
            used_ = start + size;
            return {blocks_[block].bytes.get() + start, block};
        }
    }
    const std::size_t bytes = std::max(kBlockBytes, size + align);
    blocks_.push_back({std::make_unique_for_overwrite<std::byte[]>(bytes), bytes});
    current_ = blocks_.size() - 1;
    const std::size_t start = alignedOffset(blocks_.back().bytes.get(), 0, align);
    used_ = start + size;
    return {blocks_.back().bytes.get() + start, current_};
}

void UndoStack::release(const Place& place) noexcept
{
    current_ = place.block;
    used_ = static_cast<std::size_t>(static_cast<std::byte*>(place.object) - blocks_[place.block].bytes.get());
}

void UndoStack::unwindTo(std::size_t mark) noexcept
{
    // A stop unwinding the compile leaves its state to be freed, never read
    // again: an undo would take back a change that the stop cut short (a
    // table growing in pieces, CancelScope.hpp).
    if (abandoned_ || unwindingStop()) {
        abandoned_ = true;
        dropTo(mark);
        return;
    }
    for (std::size_t ran = 0; entries_.size() > mark; ++ran) {
        // Taking back what a pass made can take as long as making it (a
        // pass of hundreds of thousands of waves, a second). A compile asked
        // to stop meanwhile leaves the rest: what the undos would take back
        // goes with the compile, to the thread's leftovers
        // (support/ReleaseAfterStop.hpp), and its next poll ends it. The
        // undos free what the pass made in small blocks, which the heap
        // would merge all at once at its next large free: merged here, a
        // piece at a time.
        if (ran != 0 && ran % kUndosPerAsk == 0) {
            if (ran % kUndosPerMerge == 0) {
                mergeFreedSmallBlocks();
            }
            if (stopAskedWhileFreeing()) {
                abandoned_ = true;
                dropTo(mark);
                return;
            }
        }
        const Entry entry = entries_.back();
        entries_.pop_back();
        struct Release {
            UndoStack& stack;
            Place place;
            ~Release() { stack.release(place); }
        } release{*this, entry.place};
        entry.finish(entry.place.object, true);
    }
}

void UndoStack::dropTo(std::size_t mark) noexcept
{
    while (entries_.size() > mark) {
        const Entry entry = entries_.back();
        entries_.pop_back();
        entry.finish(entry.place.object, false);
        release(entry.place);
    }
    // Undos recorded on an empty stack take back only what came after.
    if (entries_.empty()) {
        abandoned_ = false;
    }
}

void UndoStack::trim()
{
    if (entries_.empty() && blocks_.size() > 1) {
        blocks_.resize(1);
        current_ = 0;
        used_ = 0;
    }
}

}  // namespace velora
