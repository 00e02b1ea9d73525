#pragma once

#include <exception>
#include <string>
#include <utility>

namespace velora {

// How the code generator reports a failed compile. Where the throw site's
// location matters it goes through VELORA_THROW; catching CompilerException
// catches both forms.
class CompilerException : public std::exception {
public:
    explicit CompilerException(std::string message) : message(std::move(message)) {}

    const char* what() const noexcept override
    {
        return message.empty() ? "Compiler Exception" : message.c_str();
    }

    std::string message;
};

}  // namespace velora
