#pragma once

#include "asm/AsmValue.hpp"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace velora {

// A record's operand values. Nearly every record has none or one, so one
// value lives inside the list itself and only a second one moves them all
// to the heap: the record stays small and most records allocate nothing.
class AsmValues {
public:
    AsmValues() = default;
    AsmValues(std::initializer_list<AsmValue> values) { *this = values; }
    AsmValues(const AsmValues&) = default;
    AsmValues& operator=(const AsmValues&) = default;
    // A moved-from list is empty, as a moved-from vector is, even when its
    // one value was a number that a plain move would leave in place.
    AsmValues(AsmValues&& other) noexcept : slot_(std::move(other.slot_)) { other.clear(); }
    AsmValues& operator=(AsmValues&& other) noexcept
    {
        if (this != &other) {
            slot_ = std::move(other.slot_);
            other.clear();
        }
        return *this;
    }
    AsmValues& operator=(std::initializer_list<AsmValue> values);

    // The first value stays inside the list: inline, as nearly every
    // record has exactly one.
    AsmValue& push_back(AsmValue value)
    {
        if (empty()) {
            slot_ = std::move(value);
            return slot_;
        }
        return pushOnHeap(std::move(value));
    }
    template <typename... Args>
    AsmValue& emplace_back(Args&&... args)
    {
        return push_back(AsmValue(std::forward<Args>(args)...));
    }
    void clear() noexcept { slot_.holdNothing(); }

    bool empty() const { return slot_.isNothing(); }
    std::size_t size() const;
    AsmValue* begin();
    AsmValue* end() { return begin() + size(); }
    const AsmValue* begin() const { return const_cast<AsmValues*>(this)->begin(); }
    const AsmValue* end() const { return begin() + size(); }
    AsmValue& operator[](std::size_t index) { return begin()[index]; }
    const AsmValue& operator[](std::size_t index) const { return begin()[index]; }
    // Throws std::out_of_range past the end.
    const AsmValue& at(std::size_t index) const;

    friend bool operator==(const AsmValues& a, const AsmValues& b);

private:
    // A second or later value: all of them live on the heap.
    AsmValue& pushOnHeap(AsmValue value);

    // Nothing, the single value, or the list of all values.
    AsmValue slot_{AsmValue::Nothing{}};
};

}  // namespace velora
