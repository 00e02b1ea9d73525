#pragma once

#include "support/ThreadState.hpp"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace velora {

// The storage of one large vector of a kind, kept per thread when its owner
// goes, for the thread's next vector of that kind that grows large: a
// scope of a long program holds tens of thousands of names, and storage that
// large is mapped afresh by the heap on every compile (and, once freed,
// moves the heap's own thresholds so that the next compile's other large
// blocks are fresh pages too). Only storage of at least 1 MiB is kept,
// which lies apart from the heap (mapped by it, or in large pages through
// the allocator given) and goes back to the system when it is freed, so that
// keeping it takes nothing from the rest of the compile; smaller storage is
// reused within the compile. At most `MostBytes` are
// kept per kind and thread, in the part `Part` of the thread's state
// (ThreadState.hpp); the heap's settings are left alone.
template <class T, std::size_t MostBytes, class Allocator, StatePart ThreadState::*Part>
class ThreadSpareVector {
public:
    using Items = std::vector<T, Allocator>;
    static constexpr std::size_t kFrom = (std::size_t{1} << 20) / sizeof(T);

    // Called when `items` is full: moves its items into the kept storage when
    // that has more room. True when it did.
    static bool growInto(Items& items)
    {
        Items* spare = Spare::existing();
        if (spare == nullptr || spare->capacity() <= items.size()) {
            return false;
        }
        spare->assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        items.swap(*spare);
        Items().swap(*spare);
        return true;
    }

    // An empty vector with room for `count` items, from the kept storage when
    // it has that much.
    static Items take(std::size_t count)
    {
        Items items;
        Items* spare = Spare::existing();
        if (spare != nullptr && spare->capacity() >= count) {
            items.swap(*spare);
            items.clear();
        }
        return items;
    }

    // Takes the storage of a vector whose owner goes, when it is larger than
    // the one kept and within the bound. Owners call it from destructors, so
    // without the memory to hold it the storage is simply freed.
    static void keep(Items& items) noexcept
    {
        const std::size_t capacity = items.capacity();
        if (capacity < kFrom || capacity > MostBytes / sizeof(T)) {
            return;
        }
        Items* spare = Spare::forThreadIfMemory();
        if (spare != nullptr && capacity > spare->capacity()) {
            items.clear();
            spare->swap(items);
        }
    }

private:
    // The storage goes with the thread.
    using Spare = ThreadPart<Items, Part>;
};

}  // namespace velora
