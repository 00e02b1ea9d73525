#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace velora {

// The waves one device plays or loads, each once, in order of first use.
class UsedWaveList {
public:
    // Adds the name unless it is listed; true when it was added.
    bool add(const std::string& name);
    bool contains(const std::string& name) const { return listed.count(name) != 0; }
    std::size_t size() const { return inOrder.size(); }
    // First use first.
    const std::vector<std::string>& names() const { return inOrder; }

private:
    std::unordered_set<std::string> listed;
    std::vector<std::string> inOrder;
};

}  // namespace velora
