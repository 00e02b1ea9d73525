#pragma once

#include "support/MessageException.hpp"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace velora {

// A built-in function refused a call.
class CustomFunctionsException : public MessageException {
public:
    explicit CustomFunctionsException(std::string message)
        : MessageException(std::move(message), "CustomFunctions Exception")
    {
    }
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
class CustomFunctionsValueException : public MessageException {
public:
    static constexpr int64_t kNoArgument = -1;

    CustomFunctionsValueException(std::string message, int64_t argumentNumber)
        : MessageException(std::move(message), "CustomFunctions Exception"), argumentNumber(argumentNumber)
    {
    }

    int64_t argumentNumber;
    std::string argumentName;
};

}  // namespace velora
