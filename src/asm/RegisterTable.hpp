#pragma once

#include "frontend/AsmRegister.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velora {

// One T per register number, for the register stage of the optimiser.
// Registers are numbered by a counter of the compile, so their numbers stay
// near the size of the program: numbers below the dense limit are slots of a
// flat array (grown on demand), any number beyond it (a hand-written R99999999)
// goes to a map. Absent registers are all one key, stored in a slot of their
// own, as they compare equal.
template <class T>
class RegisterTable {
public:
    // Registers whose numbers reach this far past the program's size go to
    // the map.
    static std::size_t denseLimitFor(std::size_t programSize) { return 4 * programSize + 1024; }

    // With room for the numbers up to `expectedHighest` from the start, when
    // the caller knows about how high they go.
    explicit RegisterTable(std::size_t denseLimit, int64_t expectedHighest = -1) : denseLimit_(denseLimit)
    {
        if (expectedHighest >= 0) {
            growTo(static_cast<std::size_t>(std::min<int64_t>(expectedHighest + 2, int64_t(denseLimit_) + 1)));
        }
    }

    // An absent register's number is negative, any valid one's is not.
    T& operator[](AsmRegister reg) { return at(std::max(reg.number(), int32_t{-1})); }

    // -1 stands for an absent register.
    T& at(int32_t key)
    {
        const auto slot = static_cast<std::size_t>(int64_t{key} + 1);
        if (slot < dense_.size()) {
            return dense_[slot];
        }
        return grownOrSparse(key, slot);
    }

    // Calls f(number, value) in ascending order of number for every valid
    // register that has a slot: those looked up, and in the flat array also
    // the numbers between them, whose values were never touched (T()).
    template <class F>
    void forEachRegister(F&& f)
    {
        for (std::size_t slot = 1; slot < dense_.size(); ++slot) {
            f(static_cast<int32_t>(slot - 1), dense_[slot]);
        }
        std::vector<int32_t> beyond;
        beyond.reserve(sparse_.size());
        for (const auto& entry : sparse_) {
            beyond.push_back(entry.first);
        }
        std::sort(beyond.begin(), beyond.end());
        for (int32_t key : beyond) {
            f(key, sparse_[key]);
        }
    }

private:
    // The flat array never grows past the limit, so that a number is always
    // kept in the same place. Kept out of line: growth is rare, and inlined
    // it would keep `at` from being inlined in the allocator's hot loops.
    [[gnu::noinline]] T& grownOrSparse(int32_t key, std::size_t slot)
    {
        if (slot > denseLimit_) {
            return sparse_[key];
        }
        growTo(std::min(std::max(slot + 1, 2 * dense_.size()), denseLimit_ + 1));
        return dense_[slot];
    }

    // A program of millions of registers fills megabytes of fresh pages
    // here, so the growth asks whether to stop as it goes.
    void growTo(std::size_t size) { appendCancellable(dense_, size - dense_.size(), T()); }

    std::size_t denseLimit_;
    std::vector<T> dense_;  // slot = key + 1
    std::unordered_map<int32_t, T> sparse_;
};

}  // namespace velora
