#pragma once

#include <initializer_list>
#include <utility>

namespace velora {

// A static that is made like any other and never destroyed. Compiles may
// still run on other threads while the process exits (daemon threads of an
// interpreter that has ended), and the exit runs the destructors of statics:
// a table built once per process and read by every compile must outlive
// them all. Its memory goes with the process. For the same reason names
// that compiles compare by text are constants, and the logging core is held
// for good (Logging.cpp).
template <class T>
class NeverDestroyed {
public:
    template <class... Args>
    constexpr explicit NeverDestroyed(Args&&... args) : value_(std::forward<Args>(args)...)
    {
    }
    // A container written out as a braced list of its items.
    template <class U = T>
    constexpr NeverDestroyed(std::initializer_list<typename U::value_type> items) : value_(items)
    {
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;
    constexpr ~NeverDestroyed() {}

    constexpr T& operator*() noexcept { return value_; }
    constexpr const T& operator*() const noexcept { return value_; }
    constexpr T* operator->() noexcept { return &value_; }
    constexpr const T* operator->() const noexcept { return &value_; }

private:
    union {
        T value_;
    };
};

}  // namespace velora
