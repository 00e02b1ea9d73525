#pragma once

#include "support/InternalFault.hpp"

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
        insertInto(byName_[name], position);
    }
    // Room for one more wave under `name`, so that hiding it needs no memory.
    void makeRoom(const std::string& name)
    {
        std::vector<int32_t>& positions = byName_[name];
        positions.reserve(positions.size() + 1);
    }
    // Hides a wave again where one was taken out of the name's list (which
    // keeps its room) or where room was made: needs no memory. Without that
    // room the wave would be lost to every look-up by position, so its lack
    // is a fault of the caller, which ends the compile rather than being
    // passed over.
    void putBack(const std::string& name, int32_t position) noexcept
    {
        const auto found = byName_.find(name);
        if (found == byName_.end() || found->second.size() == found->second.capacity()) {
            noteInternalFault("a hidden wave was put back without the room made for it");
            return;
        }
        insertInto(found->second, position);
    }

    // Takes out and gives the first wave hidden under `name`, the one the
    // name falls to next; none when no other wave bears it.
    std::optional<int32_t> takeFirst(const std::string& name) noexcept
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
    bool reveal(const std::string& name, int32_t position) noexcept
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
    static void insertInto(std::vector<int32_t>& positions, int32_t position)
    {
        positions.insert(std::upper_bound(positions.begin(), positions.end(), position), position);
    }

    std::unordered_map<std::string, std::vector<int32_t>> byName_;
};

}  // namespace velora
