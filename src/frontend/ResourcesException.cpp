/*
 * Builds a scope failure from its message; what() gives a fixed text when the message is empty.
 */
#include "frontend/ResourcesException.hpp"

#include <utility>

namespace velora {

ResourcesException::ResourcesException(std::string message) : message_(std::move(message)) {}

const char* ResourcesException::what() const noexcept
{
    return message_.empty() ? "Resource Exception" : message_.c_str();
}

}  // namespace velora
