#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

// Numbers the label names an optimiser pass meets, 0, 1, 2, ... in the order
// they are added, so that the pass keeps what it knows about a label in flat
// arrays indexed by that number. The names are copied into one buffer (the
// pass may rewrite or clear the program's label texts meanwhile) and found
// through an open-addressing table: no allocation per name.
class LabelNames {
public:
    static constexpr int32_t kAbsent = -1;

    // The number of `name`, added when new.
    int32_t add(std::string_view name);
    // The number of `name`, or kAbsent.
    int32_t find(std::string_view name) const;
    std::string_view name(int32_t number) const;
    std::size_t size() const { return starts_.size(); }

private:
    struct Found {
        std::size_t slot;
        int32_t number;
    };
    Found lookUp(std::string_view name, std::size_t hash) const;
    void grow();

    std::string text_;                   // all names, one after the other
    std::vector<uint32_t> starts_;       // by number: where the name starts in text_
    std::vector<uint32_t> ends_;         // by number: where it ends
    std::vector<std::size_t> hashes_;    // by number
    std::vector<int32_t> slots_;         // numbers or kAbsent; the size is a power of two
};

}  // namespace velora
