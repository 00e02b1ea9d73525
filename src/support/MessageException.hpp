#pragma once

#include <exception>
#include <string>
#include <utility>

namespace velora {

// The base of the components' exceptions: a message, and the text what()
// gives instead when the message is empty (the component's name, such as
// "Value Exception"). Derived: ValueException, VarTypeException,
// ResourcesException (frontend), CsvException (image), CacheException,
// WavetableException (wavetable), WaveformGeneratorException,
// WaveformGeneratorValueException (wavegen), CustomFunctionsException,
// CustomFunctionsValueException, MathCompilerException (builtins) and
// CompilerException (support). Not derived: Exception and its
// VLAWGCompilerException (support; they carry an API error code),
// ElfException (image) and OptimizeException (asm).
class MessageException : public std::exception {
public:
    MessageException(std::string message, const char* whenEmpty)
        : message_(std::move(message)), whenEmpty_(whenEmpty)
    {
    }

    const char* what() const noexcept override { return message_.empty() ? whenEmpty_ : message_.c_str(); }

    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
    const char* whenEmpty_;
};

}  // namespace velora
