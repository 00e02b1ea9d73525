#pragma once

#include "support/MessageException.hpp"

#include <string>
#include <utility>

namespace velora {

// Failure of a scope operation (unknown or redefined names, type mismatches,
// returns outside a function). The instruction builders throw it as well.
class ResourcesException : public MessageException {
public:
    explicit ResourcesException(std::string message) : MessageException(std::move(message), "Resource Exception") {}
};

}  // namespace velora
