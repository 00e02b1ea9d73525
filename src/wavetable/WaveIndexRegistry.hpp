#pragma once

#include <cstdint>
#include <set>

namespace velora {

// Hands out the positions of waves in the instrument's wave table and refuses
// positions that are taken or beyond the table.
class WaveIndexRegistry {
public:
    explicit WaveIndexRegistry(int32_t limit) : limit(limit) {}

    // Takes the index; WavetableException 250 when taken, 251 when not below
    // the limit. A refused index leaves the registry unchanged.
    int32_t reserve(int32_t index);

    // The lowest free index at or after the cursor; the cursor stays there.
    int32_t nextFree();

    int32_t limit;
    std::set<int32_t> used;
    int32_t next = 0;  // every index below it is taken
};

}  // namespace velora
