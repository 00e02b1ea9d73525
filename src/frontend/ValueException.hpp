#pragma once

#include <exception>
#include <string>
#include <utility>

namespace velora {

// Raised when a compile-time value is converted or compared while it holds no
// value at all (a default-made Value).
class ValueException : public std::exception {
public:
    explicit ValueException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override
    {
        return message_.empty() ? "Value Exception" : message_.c_str();
    }

private:
    std::string message_;
};

}  // namespace velora
