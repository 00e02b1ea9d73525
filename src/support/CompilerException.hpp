#pragma once

#include <exception>
#include <string>

namespace velora {

// How the compiler reports a failed compile. Throw it with VELORA_THROW where
// the throw location should be kept.
class CompilerException : public std::exception {
public:
    explicit CompilerException(std::string message = {});

    // The message, or "Compiler Exception" when it is empty.
    const char* what() const noexcept override;

    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

}  // namespace velora
