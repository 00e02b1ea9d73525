#pragma once

#include <cstdint>

namespace velora {

// An optional register operand. R0 is the valid register with number 0, the
// sequencer's zero register; a negative number makes an absent register.
class AsmRegister {
public:
    constexpr AsmRegister() = default;
    constexpr explicit AsmRegister(int n) : number_(n), valid_(n >= 0) {}

    int32_t number() const { return number_; }
    bool isValid() const { return valid_; }

    // Absent registers are all alike, whatever number they happen to store.
    friend bool operator==(AsmRegister a, AsmRegister b)
    {
        if (a.valid_ && b.valid_) {
            return a.number_ == b.number_;
        }
        return a.valid_ == b.valid_;
    }

private:
    int32_t number_ = -1;
    bool valid_ = false;
};

// The sequencer's zero register: reads as 0, and a write to it is lost.
inline constexpr AsmRegister kR0{0};

}  // namespace velora
