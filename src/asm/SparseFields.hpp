/*
 * Two holders for rarely set fields, each keeping its content behind a std::unique_ptr that stays
 * null until something is stored: SparseText for a string, SparseValues for a list of AsmValue.
 * Copies are deep, made through copyOf, which copies the pointee or yields null, while moves hand
 * over the pointer. Readers treat a null pointer and an empty pointee alike, so empty() and size()
 * give the same answer either way.
 */
#pragma once

#include "asm/AsmValue.hpp"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

// Fields that nearly every record leaves empty (comments, leading operands)
// take one pointer in the record and the heap only when set: records are
// moved several times each on their way into the program, so their size
// is paid for again and again.

class SparseText {
public:
    SparseText() = default;
    SparseText(const SparseText& other) : text_(copyOf(other.text_)) {}
    SparseText(SparseText&&) noexcept = default;
    SparseText& operator=(const SparseText& other)
    {
        // Skips self-assignment, which would otherwise allocate a copy only to free the old text.
        if (this != &other) {
            text_ = copyOf(other.text_);
        }
        return *this;
    }
    SparseText& operator=(SparseText&&) noexcept = default;
    SparseText& operator=(std::string text);
    SparseText& operator+=(std::string_view more);

    bool empty() const { return !text_ || text_->empty(); }
    const std::string& str() const;
    operator const std::string&() const { return str(); }

    friend bool operator==(const SparseText& a, std::string_view b) { return std::string_view(a.str()) == b; }

private:
    static std::unique_ptr<std::string> copyOf(const std::unique_ptr<std::string>& text)
    {
        return text ? std::make_unique<std::string>(*text) : nullptr;
    }

    std::unique_ptr<std::string> text_;
};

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
        // The vector is made on the first append only; the returned reference points into it, so a
        // later append that reallocates invalidates it.
        if (!values_) {
            values_ = std::make_unique<std::vector<AsmValue>>();
        }
        return values_->emplace_back(std::forward<Args>(args)...);
    }

    bool empty() const { return !values_ || values_->empty(); }
    std::size_t size() const { return values_ ? values_->size() : 0; }
    // With no vector, begin() is null and end() is null plus 0, so a loop over an unset holder
    // runs no iterations.
    const AsmValue* begin() const { return values_ ? values_->data() : nullptr; }
    const AsmValue* end() const { return begin() + size(); }
    const AsmValue& at(std::size_t index) const;

private:
    static std::unique_ptr<std::vector<AsmValue>> copyOf(const std::unique_ptr<std::vector<AsmValue>>& values)
    {
        // Yields null for an unset source, so copying an empty holder allocates nothing.
        return values ? std::make_unique<std::vector<AsmValue>>(*values) : nullptr;
    }

    std::unique_ptr<std::vector<AsmValue>> values_;
};

}  // namespace velora
