#pragma once

#include "support/MessageException.hpp"

#include <exception>
#include <string>

namespace velora {

// The waveform cache model has no room for a wave, or was asked to play a
// region that does not exist.
class CacheException : public MessageException {
public:
    explicit CacheException(std::string message) : MessageException(std::move(message), "Cache Exception") {}
};

}  // namespace velora
