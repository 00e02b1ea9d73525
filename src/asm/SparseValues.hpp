#pragma once

#include "asm/AsmValue.hpp"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace velora {

// Operands that nearly every record leaves empty (the leading ones): one
// pointer in the record, and the heap only when set.
class SparseValues {
public:
    SparseValues() = default;
    SparseValues(const SparseValues& other) : values_(copyOf(other.values_)) {}
    SparseValues(SparseValues&&) noexcept = default;
    SparseValues& operator=(const SparseValues& other)
    {
        if (this != &other) {
            values_ = copyOf(other.values_);
        }
        return *this;
    }
    SparseValues& operator=(SparseValues&&) noexcept = default;
    SparseValues& operator=(std::initializer_list<AsmValue> values);

    template <typename... Args>
    AsmValue& emplace_back(Args&&... args)
    {
        if (!values_) {
            values_ = std::make_unique<std::vector<AsmValue>>();
        }
        return values_->emplace_back(std::forward<Args>(args)...);
    }

    bool empty() const { return !values_ || values_->empty(); }
    std::size_t size() const { return values_ ? values_->size() : 0; }
    const AsmValue* begin() const { return values_ ? values_->data() : nullptr; }
    const AsmValue* end() const { return begin() + size(); }
    const AsmValue& at(std::size_t index) const;

private:
    static std::unique_ptr<std::vector<AsmValue>> copyOf(const std::unique_ptr<std::vector<AsmValue>>& values)
    {
        return values ? std::make_unique<std::vector<AsmValue>>(*values) : nullptr;
    }

    std::unique_ptr<std::vector<AsmValue>> values_;
};

}  // namespace velora
