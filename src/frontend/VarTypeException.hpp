#pragma once

#include "support/MessageException.hpp"

#include <exception>
#include <string>
#include <utility>

namespace velora {

// Raised when two operand kinds cannot be combined by a binary operation.
class VarTypeException : public MessageException {
public:
    explicit VarTypeException(std::string message) : MessageException(std::move(message), "VarType Exception") {}
};

}  // namespace velora
