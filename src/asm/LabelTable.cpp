/*
 * Keeps two hash maps in step, name to address and address to name, so a label resolves either
 * way.
 */
#include "asm/LabelTable.hpp"

namespace velora {

void LabelTable::insert(const std::string& name, uint32_t address)
{
    // emplace never overwrites. byAddress_ is touched only for a new name, and its own emplace
    // keeps the first name given for an address.
    if (byName_.emplace(name, address).second) {
        byAddress_.emplace(address, name);
    }
}

std::optional<uint32_t> LabelTable::addressOf(const std::string& name) const
{
    const auto it = byName_.find(name);
    if (it == byName_.end()) {
        return std::nullopt;
    }
    return it->second;
}

const std::string* LabelTable::nameAt(uint32_t address) const
{
    const auto it = byAddress_.find(address);
    return it == byAddress_.end() ? nullptr : &it->second;
}

void LabelTable::reserve(std::size_t labels)
{
    byName_.reserve(labels);
    byAddress_.reserve(labels);
}

void LabelTable::clear()
{
    byName_.clear();
    byAddress_.clear();
}

}  // namespace velora
