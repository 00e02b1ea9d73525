#include "frontend/Symbol.hpp"

#include <functional>

namespace velora {

const Symbol* SymbolTable::intern(std::string_view name)
{
    if ((symbols_.size() + 1) * 4 > slots_.size() * 3) {
        grow();
    }
    const std::size_t hash = std::hash<std::string_view>{}(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Symbol* slot = slots_[at];
        if (slot == nullptr) {
            symbols_.push_back(Symbol{std::string(name), hash, static_cast<uint32_t>(symbols_.size())});
            slots_[at] = &symbols_.back();
            return slots_[at];
        }
        if (slot->hash == hash && slot->name == name) {
            return slot;
        }
    }
}

void SymbolTable::grow()
{
    std::vector<const Symbol*> grown(slots_.empty() ? 64 : slots_.size() * 2, nullptr);
    const std::size_t mask = grown.size() - 1;
    for (const Symbol& symbol : symbols_) {
        std::size_t at = symbol.hash & mask;
        while (grown[at] != nullptr) {
            at = (at + 1) & mask;
        }
        grown[at] = &symbol;
    }
    slots_ = std::move(grown);
}

}  // namespace velora
