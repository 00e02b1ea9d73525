#include "frontend/Symbol.hpp"

#include <cstring>
#include <functional>

namespace velora {

namespace {

uint64_t readWord(const char* at, std::size_t count)
{
    uint64_t word = 0;
    std::memcpy(&word, at, count);
    return word;
}

}  // namespace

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
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = probe & mask;; at = (at + 1) & mask) {
        const Symbol*& slot = slots_[at];
        if (slot == nullptr) {
            slot = &symbols_.emplace_back(Symbol{std::string(name), std::hash<std::string_view>{}(name), count_++, probe});
            return slot;
        }
        if (slot->probe == probe && slot->name == name) {
            return slot;
        }
    }
}

void SymbolTable::grow()
{
    std::vector<const Symbol*> grown(slots_.empty() ? 64 : slots_.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (const Symbol* slot : slots_) {
        if (slot == nullptr) {
            continue;
        }
        std::size_t at = slot->probe & mask;
        while (grown[at] != nullptr) {
            at = (at + 1) & mask;
        }
        grown[at] = slot;
    }
    slots_ = std::move(grown);
    // One free slot in four keeps the probe sequences short.
    growAt_ = slots_.size() / 4 * 3;
}

}  // namespace velora
