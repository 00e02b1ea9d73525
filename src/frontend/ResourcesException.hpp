#pragma once

#include <exception>
#include <string>

namespace velora {

// Failure of a scope operation (unknown or redefined names, type mismatches,
// returns outside a function). The instruction builders throw it as well.
class ResourcesException : public std::exception {
public:
    explicit ResourcesException(std::string message);
    ResourcesException(const ResourcesException& other) = default;

    const char* what() const noexcept override;

private:
    std::string message_;
};

}  // namespace velora
