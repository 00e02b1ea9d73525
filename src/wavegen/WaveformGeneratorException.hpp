#pragma once

#include "support/MessageException.hpp"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace velora {

// A waveform function refused its arguments.
class WaveformGeneratorException : public MessageException {
public:
    explicit WaveformGeneratorException(std::string message)
        : MessageException(std::move(message), "WaveformGenerator Exception")
    {
    }
};

// A waveform function refused one argument; argumentNumber counts from 1, 0
// when no single argument is concerned.
class WaveformGeneratorValueException : public MessageException {
public:
    WaveformGeneratorValueException(std::string message, int64_t argumentNumber)
        : MessageException(std::move(message), "WaveformGenerator Value Exception"), argumentNumber(argumentNumber)
    {
    }

    int64_t argumentNumber;
};

}  // namespace velora
