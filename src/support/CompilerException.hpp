#pragma once

#include "support/MessageException.hpp"

#include <string>
#include <utility>

namespace velora {

// How the compiler reports a failed compile. Throw it with VELORA_THROW where
// the throw location should be kept.
class CompilerException : public MessageException {
public:
    // what() gives "Compiler Exception" when the message is empty.
    explicit CompilerException(std::string message = {})
        : MessageException(std::move(message), "Compiler Exception")
    {
    }
};

}  // namespace velora
