#pragma once

#include <exception>
#include <string>

namespace velora {

// The waveform cache model has no room for a wave, or was asked to play a
// region that does not exist.
class CacheException : public std::exception {
public:
    explicit CacheException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.empty() ? "Cache Exception" : message_.c_str(); }

private:
    std::string message_;
};

}  // namespace velora
