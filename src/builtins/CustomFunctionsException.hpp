#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace velora {

// A built-in function refused a call.
class CustomFunctionsException : public std::exception {
public:
    explicit CustomFunctionsException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override
    {
        return message_.empty() ? "CustomFunctions Exception" : message_.c_str();
    }

private:
    std::string message_;
};

// A built-in function refused one argument. The code generator fills in
// argumentName with what the caller passed in that place, when it knows.
class CustomFunctionsValueException : public std::exception {
public:
    CustomFunctionsValueException(std::string message, int64_t argumentNumber)
        : message_(std::move(message)), argumentNumber(argumentNumber)
    {
    }

    const char* what() const noexcept override
    {
        return message_.empty() ? "CustomFunctions Exception" : message_.c_str();
    }

private:
    std::string message_;

public:
    int64_t argumentNumber;
    std::string argumentName;
};

}  // namespace velora
