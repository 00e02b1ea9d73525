#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace velora {

// Label names and their word addresses, looked up both ways in constant
// time. Names are unique; several names may share an address, and looking up
// the address gives the one inserted first.
class LabelTable {
public:
    // Ignored when the name is already present: the first definition wins.
    void insert(const std::string& name, uint32_t address);
    std::optional<uint32_t> addressOf(const std::string& name) const;
    // Null when no label has this address.
    const std::string* nameAt(uint32_t address) const;
    void clear();
    void reserve(std::size_t labels);
    bool empty() const { return byName_.empty(); }

private:
    std::unordered_map<std::string, uint32_t> byName_;
    std::unordered_map<uint32_t, std::string> byAddress_;
};

}  // namespace velora
