#pragma once

#include "asm/AsmValue.hpp"
#include "support/CopiedPtr.hpp"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace velora {

// Operands that nearly every record leaves empty (the leading ones): one
// pointer in the record, and the heap only when set.
class SparseValues {
public:
    SparseValues& operator=(std::initializer_list<AsmValue> values);

    template <typename... Args>
    AsmValue& emplace_back(Args&&... args)
    {
        if (!values_) {
            values_.emplace();
        }
        return values_->emplace_back(std::forward<Args>(args)...);
    }

    bool empty() const { return !values_ || values_->empty(); }
    std::size_t size() const { return values_ ? values_->size() : 0; }
    const AsmValue* begin() const { return values_ ? values_->data() : nullptr; }
    const AsmValue* end() const { return begin() + size(); }
    const AsmValue& at(std::size_t index) const;

private:
    CopiedPtr<std::vector<AsmValue>> values_;
};

}  // namespace velora
