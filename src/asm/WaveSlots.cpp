/*
 * Keeps the slots in one heap array sized exactly to size_, replacing the whole array on each
 * push_back. A copy of an instance whose array was never allocated keeps the size but no array;
 * non-const operator[] allocates it on first use.
 */
#include "asm/WaveSlots.hpp"

#include "support/NeverDestroyed.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velora {

WaveSlots::WaveSlots(std::initializer_list<value_type> slots) : size_(slots.size())
{
    if (size_ > 0) {
        allocate();
        std::copy(slots.begin(), slots.end(), slots_.get());
    }
}

WaveSlots::WaveSlots(const WaveSlots& other) : size_(other.size_)
{
    if (other.slots_) {
        allocate();
        std::copy(other.slots_.get(), other.slots_.get() + size_, slots_.get());
    }
}

// The copy is built first, so if its allocation throws, this object is left as it was.
WaveSlots& WaveSlots::operator=(const WaveSlots& other)
{
    if (this != &other) {
        WaveSlots copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The source is left with no array and a size of 0.
WaveSlots::WaveSlots(WaveSlots&& other) noexcept
    : slots_(std::move(other.slots_)), size_(std::exchange(other.size_, 0))
{
}

WaveSlots& WaveSlots::operator=(WaveSlots&& other) noexcept
{
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

void WaveSlots::push_back(value_type slot)
{
    // Grows by exactly one: pushing onto 3 slots allocates 4 and moves the 3 across, so n pushes
    // move about n squared over 2 slots in all.
    auto grown = std::make_unique<value_type[]>(size_ + 1);
    if (slots_) {
        std::move(slots_.get(), slots_.get() + size_, grown.get());
    }
    grown[size_] = std::move(slot);
    slots_ = std::move(grown);
    ++size_;
}

WaveSlots::value_type& WaveSlots::operator[](std::size_t index)
{
    if (!slots_) {
        allocate();
    }
    // No bound check here; both at() overloads check first and then come through this.
    return slots_[index];
}

const WaveSlots::value_type& WaveSlots::at(std::size_t index) const
{
    checkIndex(index);
    return (*this)[index];
}

WaveSlots::value_type& WaveSlots::at(std::size_t index)
{
    checkIndex(index);
    return (*this)[index];
}

bool operator==(const WaveSlots& a, const WaveSlots& b)
{
    // Sizes are compared first, so std::equal never reads past the end of b.
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
}

const WaveSlots::value_type& WaveSlots::emptySlot()
{
    static const NeverDestroyed<value_type> none;
    return *none;
}

void WaveSlots::checkIndex(std::size_t index) const
{
    if (index >= size_) {
        // Same text as libstdc++'s vector range error; index 5 on 3 slots gives "(which is 5) >=
        // this->size() (which is 3)".
        throw std::out_of_range("vector::_M_range_check: __n (which is " + std::to_string(index) +
                                ") >= this->size() (which is " + std::to_string(size_) + ")");
    }
}

void WaveSlots::allocate()
{
    // make_unique of an array value-initializes every slot.
    slots_ = std::make_unique<value_type[]>(size_);
}

}  // namespace velora
