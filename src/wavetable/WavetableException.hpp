#pragma once

#include <exception>
#include <string>

namespace velora {

// Failures of the wave tables; the code generator reports the text as an error
// at the line being evaluated.
class WavetableException : public std::exception {
public:
    explicit WavetableException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override
    {
        return message_.empty() ? "Wavetable Exception" : message_.c_str();
    }

private:
    std::string message_;
};

}  // namespace velora
