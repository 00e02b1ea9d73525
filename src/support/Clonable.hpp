#pragma once

#include <memory>

namespace velora::utils {

// Base of a polymorphic type that value types copy by cloning.
template <typename T>
class Clonable {
public:
    virtual ~Clonable() = default;
    virtual std::unique_ptr<T> clone() const = 0;
};

}  // namespace velora::utils
