#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace velora {

// A waveform function refused its arguments.
class WaveformGeneratorException : public std::exception {
public:
    explicit WaveformGeneratorException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override
    {
        return message_.empty() ? "WaveformGenerator Exception" : message_.c_str();
    }

private:
    std::string message_;
};

// A waveform function refused one argument; argumentNumber counts from 1, 0
// when no single argument is concerned.
class WaveformGeneratorValueException : public std::exception {
public:
    WaveformGeneratorValueException(std::string message, int64_t argumentNumber)
        : message_(std::move(message)), argumentNumber(argumentNumber)
    {
    }

    const char* what() const noexcept override
    {
        return message_.empty() ? "WaveformGenerator Value Exception" : message_.c_str();
    }

private:
    std::string message_;

public:
    int64_t argumentNumber;
};

}  // namespace velora
