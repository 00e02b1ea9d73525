#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velora {

// Numbers the label names an optimiser pass meets, 0, 1, 2, ... in the order
// they are added, so that the pass keeps what it knows about a label in flat
// arrays indexed by that number. Names are found through an open-addressing
// table: no allocation per name. The table holds views of the texts it was
// given, which must stay as they are while it is used.
class LabelNames {
public:
    static constexpr int32_t kAbsent = -1;

    // The number of `name`, added when new.
    int32_t add(std::string_view name);
    // The number of `name`, or kAbsent.
    int32_t find(std::string_view name) const;
    std::string_view name(int32_t number) const { return names_[static_cast<std::size_t>(number)]; }
    std::size_t size() const { return names_.size(); }

private:
    struct Found {
        std::size_t slot;
        int32_t number;
    };
    Found lookUp(std::string_view name, std::size_t hash) const;
    void grow();

    std::vector<std::string_view> names_;  // by number
    std::vector<std::size_t> hashes_;      // by number
    std::vector<int32_t> slots_;           // numbers or kAbsent; the size is a power of two
};

}  // namespace velora
