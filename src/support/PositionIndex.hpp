#pragma once

#include "support/CancelScope.hpp"
#include "support/LargePageAllocator.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace velora {

// Table storage taken fresh from the allocator and given back to it.
struct FreshPositionSlots {
    using Items = std::vector<uint64_t, LargePageAllocator<uint64_t>>;
    static Items take(std::size_t) { return Items(); }
    static void keep(Items&) {}
};

// Where the entries of a list lie, found by the hash of their key, so that a
// long list is never scanned: the list keeps the entries and their keys, the
// index only their positions, so the list may move when it grows. Open
// addressing over a power-of-two table kept at most half full: per slot the
// high half of the key's hash and the position + 1 (0: empty), which is
// enough to place an entry again without its key when the table grows.
//
// A large table lies in large pages (LargePageAllocator), and grows into
// fresh room asking to stop between pieces (CancelScope.hpp): a table of
// millions of slots takes a good part of a second to fill and place again.
// A stop leaves the index as it was. `Storage` gives a growing table its
// room (take, which may hand storage kept from an earlier table) and takes
// the table's storage when the index goes (keep), as ThreadSpareVector
// does; it is used only where the table grows or goes, so it may be a type
// still incomplete where the index is declared.
template <class Storage = FreshPositionSlots>
class PositionIndex {
public:
    using Slots = std::vector<uint64_t, LargePageAllocator<uint64_t>>;

    PositionIndex() = default;
    ~PositionIndex() { Storage::keep(slots_); }
    PositionIndex(const PositionIndex&) = delete;
    PositionIndex& operator=(const PositionIndex&) = delete;

    // Asks `match(position)` of the positions entered with this hash, earliest
    // first, and gives the first answer that tests true: the entry, say, when
    // the position's entry holds the key wanted, and null when it does not.
    // An empty answer when none does.
    template <class Match>
    auto find(uint64_t hash, Match match) const -> decltype(match(uint32_t{}))
    {
        if (slots_.empty()) {
            return {};
        }
        std::size_t emptyAt;
        return probe(hash, match, emptyAt);
    }

    // Enters `position` unless `match` gives an answer for a position entered
    // with this hash before: the first entry of a key wins, as a front-to-back
    // scan of the list would find it. Gives that earlier answer, or an empty
    // one when it entered this position. One probe does both.
    template <class Match>
    auto enterFirst(uint64_t hash, uint32_t position, Match match) -> decltype(match(uint32_t{}))
    {
        reserve(used_ + 1);
        std::size_t emptyAt;
        auto answer = probe(hash, match, emptyAt);
        if (!answer) {
            slots_[emptyAt] = (hash >> 32 << 32) | (uint64_t{position} + 1);
            ++used_;
        }
        return answer;
    }

    // Room for `count` entries in all, so that entering them grows nothing;
    // what is entered stays.
    void reserve(std::size_t count)
    {
        if (count * 2 > slots_.size()) {
            grow(count);
        }
    }

    // Forgets every entry and lets the table go.
    void clear()
    {
        slots_.clear();
        mask_ = 0;
        used_ = 0;
    }

    // 0 until the first entry or reserve.
    std::size_t slotCount() const { return slots_.size(); }

private:
    static constexpr std::size_t kFirstSlots = 16;

    // The answer of the first position that has one, or an empty answer and
    // the empty slot that ends the probe.
    template <class Match>
    auto probe(uint64_t hash, Match& match, std::size_t& emptyAt) const -> decltype(match(uint32_t{}))
    {
        const uint64_t* table = slots_.data();
        const std::size_t mask = mask_;
        const uint64_t high = hash >> 32;
        for (std::size_t at = static_cast<std::size_t>(high) & mask;; at = (at + 1) & mask) {
            const uint64_t slot = table[at];
            if (slot == 0) {
                emptyAt = at;
                return {};
            }
            if ((slot >> 32) == high) {
                if (auto answer = match(static_cast<uint32_t>((slot & 0xffffffffu) - 1))) {
                    return answer;
                }
            }
        }
    }

    void grow(std::size_t count)
    {
        std::size_t size = kFirstSlots;
        while (count * 2 > size) {
            size *= 2;
        }
        Slots grown = Storage::take(size);
        grown.clear();
        appendCancellable(grown, size, uint64_t{0});
        const std::size_t mask = size - 1;
        forEachCancellablePiece(
            slots_.size(),
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t from = begin; from < end; ++from) {
                    const uint64_t slot = slots_[from];
                    if (slot != 0) {
                        std::size_t at = static_cast<std::size_t>(slot >> 32) & mask;
                        while (grown[at] != 0) {
                            at = (at + 1) & mask;
                        }
                        grown[at] = slot;
                    }
                }
            },
            cancelPieceOf<uint64_t>());
        slots_ = std::move(grown);
        mask_ = static_cast<uint32_t>(size - 1);
    }

    // Kept beside the table rather than worked out from its size on every
    // probe. Both fit in 32 bits, as the positions do; with them the index
    // takes no more room than the table's vector and a count, which keeps a
    // scope (one per block and call) within its size class of the heap.
    Slots slots_;
    uint32_t mask_ = 0;
    uint32_t used_ = 0;
};

}  // namespace velora
