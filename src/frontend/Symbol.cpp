#include "frontend/Symbol.hpp"

#include <functional>

namespace velora {

const Symbol* SymbolTable::intern(std::string_view name)
{
    if (count_ >= growAt_) {
        grow();
    }
    const std::size_t hash = std::hash<std::string_view>{}(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.symbol == nullptr) {
            const Symbol& made = symbols_.emplace_back(Symbol{std::string(name), hash, count_++});
            slot = Slot{hash, &made};
            return &made;
        }
        if (slot.hash == hash && slot.symbol->name == name) {
            return slot.symbol;
        }
    }
}

void SymbolTable::grow()
{
    std::vector<Slot> grown(slots_.empty() ? 64 : slots_.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.symbol == nullptr) {
            continue;
        }
        std::size_t at = slot.hash & mask;
        while (grown[at].symbol != nullptr) {
            at = (at + 1) & mask;
        }
        grown[at] = slot;
    }
    slots_ = std::move(grown);
    // One free slot in four keeps the probe sequences short.
    growAt_ = slots_.size() / 4 * 3;
}

}  // namespace velora
