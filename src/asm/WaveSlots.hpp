#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace velora {

// A graph node's wave name per device: a fixed number of slots, each empty
// or naming a wave. Most nodes (setvars, branches, loops) never name one,
// so the slots take no memory until one is written; until then every slot
// reads as empty. Reads never allocate.
class WaveSlots {
public:
    using value_type = std::optional<std::string>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;

    // Reads the slots in order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = WaveSlots::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        const_iterator(const WaveSlots* slots, std::size_t index) : slots_(slots), index_(index) {}
        reference operator*() const { return (*slots_)[index_]; }
        pointer operator->() const { return &(*slots_)[index_]; }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

    private:
        const WaveSlots* slots_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;

    WaveSlots() = default;
    // count empty slots, without allocating.
    explicit WaveSlots(std::size_t count) : size_(count) {}
    WaveSlots(std::initializer_list<value_type> slots);
    WaveSlots(const WaveSlots& other);
    WaveSlots& operator=(const WaveSlots& other);
    WaveSlots(WaveSlots&& other) noexcept;
    WaveSlots& operator=(WaveSlots&& other) noexcept;
    ~WaveSlots() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Slots are added one at a time and are few (one per device); kept
    // for the callers that know the count ahead.
    void reserve(std::size_t) {}
    void push_back(value_type slot);

    const value_type& operator[](std::size_t index) const { return slots_ ? slots_[index] : emptySlot(); }
    // Writing access: the slots get their memory now.
    value_type& operator[](std::size_t index);
    // std::out_of_range for an index past the end, worded as for a vector.
    const value_type& at(std::size_t index) const;
    value_type& at(std::size_t index);

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    friend bool operator==(const WaveSlots& a, const WaveSlots& b);

private:
    static const value_type& emptySlot();
    void checkIndex(std::size_t index) const;
    void allocate();

    std::unique_ptr<value_type[]> slots_;
    std::size_t size_ = 0;
};

}  // namespace velora
