#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace velora {

// Raised by the optimiser's register stage when a program's registers do not
// fit into the device. The compile pipeline reports it at `line`, or at its own
// current line when `line` is negative.
class OptimizeException : public std::exception {
public:
    OptimizeException(std::string message, int32_t line)
        : message(std::move(message)), line(line)
    {
    }

    const char* what() const noexcept override
    {
        return message.empty() ? "Optimize Exception" : message.c_str();
    }

    std::string message;
    int32_t line;
};

}  // namespace velora
