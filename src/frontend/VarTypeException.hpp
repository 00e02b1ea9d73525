#pragma once

#include <exception>
#include <string>
#include <utility>

namespace velora {

// Raised when two operand kinds cannot be combined by a binary operation.
class VarTypeException : public std::exception {
public:
    explicit VarTypeException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override
    {
        return message_.empty() ? "VarType Exception" : message_.c_str();
    }

private:
    std::string message_;
};

}  // namespace velora
