#pragma once

#include "support/MessageException.hpp"

#include <exception>
#include <string>
#include <utility>

namespace velora {

// Raised when a compile-time value is converted or compared while it holds no
// value at all (a default-made Value).
class ValueException : public MessageException {
public:
    explicit ValueException(std::string message) : MessageException(std::move(message), "Value Exception") {}
};

}  // namespace velora
