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

// A built-in function refused one argument.
//
// argumentNumber is the 0-based index of that argument among the call's
// arguments as the user wrote them, or kNoArgument when no single argument is
// at fault. The code generator relies on this one convention to name the
// argument when the call sits in an expanded user function, so whoever counts
// otherwise (the waveform generator counts from 1) converts before throwing.
// The code generator fills in argumentName with what the caller passed in
// that place, when it knows.
class CustomFunctionsValueException : public std::exception {
public:
    static constexpr int64_t kNoArgument = -1;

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
