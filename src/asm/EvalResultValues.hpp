#pragma once

#include "frontend/EvalResultValue.hpp"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace velora {

// The values of one evaluation result. Nearly every result holds one value
// or none, so one value is kept in place and only an argument list of two
// or more takes heap memory. Reads like a vector of EvalResultValue.
//
// The list beside the one value holds nothing unless there are two or more
// values, and a copy that runs out of memory (a value's text) changes
// nothing: results are kept on their thread and used again, by the next
// compile too, so one left half copied would hand old values to it.
class EvalResultValues {
public:
    EvalResultValues() = default;
    EvalResultValues(std::initializer_list<EvalResultValue> values)
    {
        for (const EvalResultValue& value : values) {
            push_back(value);
        }
    }
    EvalResultValues(const EvalResultValues& other) = default;
    EvalResultValues(EvalResultValues&& other) noexcept
        : count_(std::exchange(other.count_, 0)), one_(std::move(other.one_)), many_(std::move(other.many_))
    {
        other.many_.clear();
    }
    EvalResultValues& operator=(const EvalResultValues& other)
    {
        if (this == &other) {
            return *this;
        }
        if (other.count_ <= 1) {
            one_ = other.one_;
            clearMany();
        } else {
            std::vector<EvalResultValue> copy(other.many_);
            many_.swap(copy);
        }
        count_ = other.count_;
        return *this;
    }
    EvalResultValues& operator=(EvalResultValues&& other) noexcept
    {
        if (this != &other) {
            one_ = std::move(other.one_);
            many_ = std::move(other.many_);
            other.many_.clear();
            count_ = std::exchange(other.count_, 0);
        }
        return *this;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    const EvalResultValue* begin() const { return data(); }
    const EvalResultValue* end() const { return data() + count_; }
    EvalResultValue* begin() { return data(); }
    EvalResultValue* end() { return data() + count_; }

    const EvalResultValue& operator[](std::size_t index) const { return data()[index]; }
    EvalResultValue& operator[](std::size_t index) { return data()[index]; }
    const EvalResultValue& front() const { return data()[0]; }
    const EvalResultValue& back() const { return data()[count_ - 1]; }
    EvalResultValue& front() { return data()[0]; }
    EvalResultValue& back() { return data()[count_ - 1]; }

    // Only a list of two or more holds anything to free: a caller that knows
    // there is at most one value pays for no loop.
    void clear()
    {
        clearMany();
        count_ = 0;
    }

    void push_back(const EvalResultValue& value)
    {
        if (count_ == 0) {
            one_ = value;
        } else if (count_ == 1) {
            many_.reserve(4);
            try {
                many_.push_back(one_);
                many_.push_back(value);
            } catch (...) {
                many_.clear();
                throw;
            }
        } else {
            many_.push_back(value);
        }
        ++count_;
    }

    template <typename... Args>
    EvalResultValue& emplace_back(Args&&... args)
    {
        push_back(EvalResultValue{std::forward<Args>(args)...});
        return back();
    }

    // Exactly one value.
    void assignOne(const EvalResultValue& value)
    {
        one_ = value;
        clearMany();
        count_ = 1;
    }
    void assignOne(EvalResultValue&& value)
    {
        clearMany();
        one_ = std::move(value);
        count_ = 1;
    }

    // Appends the values of another result, in order.
    void append(const EvalResultValues& other)
    {
        const std::size_t before = count_;
        try {
            for (const EvalResultValue& value : other) {
                push_back(value);
            }
        } catch (...) {
            resize(before);
            throw;
        }
    }

    // Default values up to `count`, or the first `count`.
    void resize(std::size_t count)
    {
        while (count_ > count) {
            pop_back();
        }
        while (count_ < count) {
            push_back(EvalResultValue());
        }
    }

    std::vector<EvalResultValue> toVector() const { return {begin(), end()}; }

private:
    void clearMany()
    {
        if (!many_.empty()) {
            many_.clear();
        }
    }
    void pop_back()
    {
        if (count_ == 2) {
            one_ = std::move(many_.front());
            many_.clear();
        } else if (count_ > 2) {
            many_.pop_back();
        }
        --count_;
    }
    EvalResultValue* data() { return count_ <= 1 ? &one_ : many_.data(); }
    const EvalResultValue* data() const { return count_ <= 1 ? &one_ : many_.data(); }

    std::size_t count_ = 0;
    EvalResultValue one_;
    std::vector<EvalResultValue> many_;
};

}  // namespace velora
