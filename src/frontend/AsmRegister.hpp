#pragma once

#include <cstdint>

namespace velora {

// An optional register operand. R0 is the valid register with number 0, the
// sequencer's zero register; a negative number makes an absent register.
class AsmRegister {
public:
    constexpr AsmRegister() = default;
    constexpr explicit AsmRegister(int n) : number_(n) {}

    int32_t number() const { return number_; }
    // A negative number is the absent register; no flag of its own, so that
    // a record's three registers take 12 bytes.
    bool isValid() const { return number_ >= 0; }

    // Absent registers are all alike, whatever number they happen to store.
    friend bool operator==(AsmRegister a, AsmRegister b)
    {
        if (a.isValid() && b.isValid()) {
            return a.number_ == b.number_;
        }
        return a.isValid() == b.isValid();
    }

private:
    int32_t number_ = -1;
};

// The sequencer's zero register: reads as 0, and a write to it is lost.
inline constexpr AsmRegister kR0{0};

}  // namespace velora
