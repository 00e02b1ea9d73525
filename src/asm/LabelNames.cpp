/*
 * Numbers label names densely in insertion order with a linear-probing hash table. names_ and
 * hashes_ are indexed by number, and slots_ holds numbers at hash positions. add and find both go
 * through lookUp, which probes from hash & mask until it meets the name or an empty slot. grow
 * doubles the table and reinserts every number from its stored hash, without hashing any text
 * again.
 */
#include "asm/LabelNames.hpp"

#include <functional>

namespace velora {

int32_t LabelNames::add(std::string_view name)
{
    // At most half full, so that probes stay short.
    if (2 * (size() + 1) > slots_.size()) {
        grow();
    }
    const std::size_t hash = std::hash<std::string_view>{}(name);
    // The look-up runs after any growth, so found.slot is a slot of the current table.
    const Found found = lookUp(name, hash);
    if (found.number != kAbsent) {
        return found.number;
    }
    const auto number = static_cast<int32_t>(size());
    names_.push_back(name);
    hashes_.push_back(hash);
    slots_[found.slot] = number;
    return number;
}

int32_t LabelNames::find(std::string_view name) const
{
    // Before the first add, slots_ is empty and lookUp's mask would wrap around.
    if (slots_.empty()) {
        return kAbsent;
    }
    return lookUp(name, std::hash<std::string_view>{}(name)).number;
}

LabelNames::Found LabelNames::lookUp(std::string_view name, std::size_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    // The loop always ends: the table stays at most half full, so an empty slot exists.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int32_t number = slots_[slot];
        if (number == kAbsent) {
            return {slot, kAbsent};
        }
        // The stored hash is compared first, so most collisions never compare text.
        if (hashes_[static_cast<std::size_t>(number)] == hash && names_[static_cast<std::size_t>(number)] == name) {
            return {slot, number};
        }
    }
}

void LabelNames::grow()
{
    // A program with labels mostly has hundreds of them.
    constexpr std::size_t kFirstNames = 256;
    if (slots_.empty()) {
        names_.reserve(kFirstNames);
        hashes_.reserve(kFirstNames);
    }
    // Sizes stay powers of two (512, 1024, ...), which the masking in lookUp and below relies on.
    slots_.assign(slots_.empty() ? 2 * kFirstNames : 2 * slots_.size(), kAbsent);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t number = 0; number < size(); ++number) {
        std::size_t slot = hashes_[number] & mask;
        while (slots_[slot] != kAbsent) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = static_cast<int32_t>(number);
    }
}

}  // namespace velora
