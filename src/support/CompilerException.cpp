/*
 * Gives the exception its message, falling back to "Compiler Exception" when that message is
 * empty.
 */
#include "support/CompilerException.hpp"

#include <utility>

namespace velora {

CompilerException::CompilerException(std::string message) : message_(std::move(message)) {}

const char* CompilerException::what() const noexcept
{
    return message_.empty() ? "Compiler Exception" : message_.c_str();
}

}  // namespace velora
