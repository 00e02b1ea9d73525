/*
 * Assigning an empty list drops the vector, so the holder stays a bare pointer; at() checks
 * against size(), so an unset holder throws for every index.
 */
#include "asm/SparseValues.hpp"

#include <stdexcept>

namespace velora {

SparseValues& SparseValues::operator=(std::initializer_list<AsmValue> values)
{
    if (values.size() == 0) {
        values_.reset();
    } else {
        values_.emplace(values);
    }
    return *this;
}

const AsmValue& SparseValues::at(std::size_t index) const
{
    if (index >= size()) {
        throw std::out_of_range("SparseValues::at");
    }
    return (*values_)[index];
}

}  // namespace velora
