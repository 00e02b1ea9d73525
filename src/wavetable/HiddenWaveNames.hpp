#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace velora {

// The waves of a table that bear a name its name index gives to another
// wave: a second file of one name, or the wave that held a name before a
// rename gave it to another. Kept per name in the order of the table, so that
// the wave a name falls to when its holder is renamed, and a hidden wave's
// own position, are found without a walk of the table; the list is empty for
// almost every name.
//
// A list, once made, stays, emptied or not: taking an entry out keeps its
// room, so that the end of a pass whose effects are not kept can put it back
// without memory.
class HiddenWaveNames {
public:
    // `position` bears `name` behind the wave the index gives.
    void hide(const std::string& name, int32_t position)
    {
        std::vector<int32_t>& positions = byName_[name];
        positions.insert(std::upper_bound(positions.begin(), positions.end(), position), position);
    }

    // Takes out and gives the first wave hidden under `name`, the one the
    // name falls to next; none when no other wave bears it.
    std::optional<int32_t> takeFirst(const std::string& name)
    {
        const auto found = byName_.find(name);
        if (found == byName_.end() || found->second.empty()) {
            return std::nullopt;
        }
        const int32_t first = found->second.front();
        found->second.erase(found->second.begin());
        return first;
    }

    // Takes `position` out of the waves hidden under `name`; whether it was one.
    bool reveal(const std::string& name, int32_t position)
    {
        const auto found = byName_.find(name);
        if (found == byName_.end()) {
            return false;
        }
        std::vector<int32_t>& positions = found->second;
        const auto at = std::lower_bound(positions.begin(), positions.end(), position);
        if (at == positions.end() || *at != position) {
            return false;
        }
        positions.erase(at);
        return true;
    }

    // The positions hidden under `name`, rising.
    std::span<const int32_t> positionsOf(const std::string& name) const
    {
        const auto found = byName_.find(name);
        return found == byName_.end() ? std::span<const int32_t>() : std::span<const int32_t>(found->second);
    }

private:
    std::unordered_map<std::string, std::vector<int32_t>> byName_;
};

}  // namespace velora
