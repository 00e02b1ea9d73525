#include "frontend/Symbol.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace velora {

namespace {

uint64_t readWord(const char* at, std::size_t count)
{
    uint64_t word = 0;
    std::memcpy(&word, at, count);
    return word;
}

constexpr std::size_t kFirstSymbols = 64;

}  // namespace

SymbolTable::~SymbolTable()
{
    for (SymbolChunk& chunk : chunks_) {
        std::destroy_n(chunk.first(), &chunk == &chunks_.back() ? usedInLast_ : chunk.capacity);
    }
}

Symbol* SymbolTable::symbolSlot()
{
    if (chunks_.empty() || usedInLast_ == chunks_.back().capacity) {
        const std::size_t bytes =
            chunks_.empty() ? kFirstSymbols * sizeof(Symbol) : nextChunkBytes(chunks_.back().storage.bytes());
        SymbolChunk chunk{LargePageBlock(bytes), bytes / sizeof(Symbol)};
        chunks_.push_back(std::move(chunk));
        usedInLast_ = 0;
    }
    return chunks_.back().first() + usedInLast_;
}

inline std::size_t SymbolTable::probeHash(std::string_view name)
{
    // Names are short: a few multiplications over 8-byte words spread them
    // well enough over the table, at a fraction of std::hash's cost, which
    // a symbol pays only once, when it is made.
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    const char* at = name.data();
    std::size_t left = name.size();
    uint64_t hash = left * kMultiplier;
    for (; left >= 8; left -= 8, at += 8) {
        hash = (hash ^ readWord(at, 8)) * kMultiplier;
        hash ^= hash >> 32;
    }
    if (left >= 4) {
        // The last four bytes overlap the first four when fewer than eight are left.
        hash = (hash ^ (readWord(at, 4) | readWord(at + left - 4, 4) << 32)) * kMultiplier;
    } else if (left > 0) {
        const uint64_t bytes = static_cast<unsigned char>(at[0]) | static_cast<unsigned char>(at[left / 2]) << 8 |
                               static_cast<uint64_t>(static_cast<unsigned char>(at[left - 1])) << 16;
        hash = (hash ^ bytes) * kMultiplier;
    }
    // The table takes the low bits: the last multiplication leaves them
    // depending on the low input bits only, so the high half is folded in.
    hash ^= hash >> 32;
    hash *= kMultiplier;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

const Symbol* SymbolTable::intern(std::string_view name)
{
    if (count_ >= growAt_) {
        grow();
    }
    const auto probe = static_cast<uint32_t>(probeHash(name));
    const Symbol** slots = static_cast<const Symbol**>(slots_.get());
    const std::size_t mask = slotCount_ - 1;
    for (std::size_t at = probe & mask;; at = (at + 1) & mask) {
        const Symbol*& slot = slots[at];
        if (slot == nullptr) {
            slot = new (symbolSlot()) Symbol{std::string(name), std::hash<std::string_view>{}(name), count_, probe};
            ++usedInLast_;
            ++count_;
            return slot;
        }
        if (slot->probe == probe && slot->name == name) {
            return slot;
        }
    }
}

void SymbolTable::grow()
{
    std::size_t count = std::max<std::size_t>(64, slotCount_ * 2);
    while (count_ >= count / 4 * 3) {
        count *= 2;
    }
    LargePageBlock grownBlock(count * sizeof(const Symbol*));
    auto** grown = static_cast<const Symbol**>(grownBlock.get());
    std::fill_n(grown, count, nullptr);
    const std::size_t mask = count - 1;
    for (const SymbolChunk& chunk : chunks_) {
        const Symbol* first = chunk.first();
        const Symbol* end = first + (&chunk == &chunks_.back() ? usedInLast_ : chunk.capacity);
        for (const Symbol* symbol = first; symbol != end; ++symbol) {
            std::size_t at = symbol->probe & mask;
            while (grown[at] != nullptr) {
                at = (at + 1) & mask;
            }
            grown[at] = symbol;
        }
    }
    slots_ = std::move(grownBlock);
    slotCount_ = count;
    // One free slot in four keeps the probe sequences short.
    growAt_ = count / 4 * 3;
}

void SymbolTable::dropIndex()
{
    slots_ = LargePageBlock();
    slotCount_ = 0;
    growAt_ = 0;
}

}  // namespace velora
