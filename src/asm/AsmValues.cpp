/*
 * Holds the parts of AsmValues whose single slot holds nothing, one value, or a tagged pointer to
 * a vector of all values. begin, size and at read the slot's state so that either form acts as one
 * contiguous array.
 */
#include "asm/AsmValues.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace velora {

AsmValues& AsmValues::operator=(std::initializer_list<AsmValue> values)
{
    clear();
    for (const AsmValue& value : values) {
        push_back(value);
    }
    return *this;
}

AsmValue& AsmValues::pushOnHeap(AsmValue value)
{
    if (std::vector<AsmValue>* list = slot_.list()) {
        // The comma expression appends the value, then returns a reference to the new last
        // element.
        return list->push_back(std::move(value)), list->back();
    }
    auto list = std::make_unique<std::vector<AsmValue>>();
    // The inline value goes in first, which keeps the order: pushing b onto [a] gives the vector
    // {a, b}, and the slot then holds the list pointer.
    list->reserve(2);
    list->push_back(std::move(slot_));
    list->push_back(std::move(value));
    slot_ = AsmValue(list.release());
    return slot_.list()->back();
}

std::size_t AsmValues::size() const
{
    if (empty()) {
        return 0;
    }
    const std::vector<AsmValue>* list = slot_.list();
    return list != nullptr ? list->size() : 1;
}

AsmValue* AsmValues::begin()
{
    if (empty()) {
        return nullptr;
    }
    std::vector<AsmValue>* list = slot_.list();
    // A single value is the slot itself, so &slot_ serves as a one-element array.
    return list != nullptr ? list->data() : &slot_;
}

const AsmValue& AsmValues::at(std::size_t index) const
{
    if (index >= size()) {
        throw std::out_of_range("AsmValues::at");
    }
    return begin()[index];
}

bool operator==(const AsmValues& a, const AsmValues& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace velora
