#pragma once

#include "support/MessageException.hpp"

#include <exception>
#include <string>

namespace velora {

// Failures of the wave tables; the code generator reports the text as an error
// at the line being evaluated.
class WavetableException : public MessageException {
public:
    explicit WavetableException(std::string message) : MessageException(std::move(message), "Wavetable Exception") {}
};

}  // namespace velora
