#pragma once

#include "support/ApiErrorCategory.hpp"

#include <boost/assert/source_location.hpp>
#include <boost/exception/exception.hpp>
#include <boost/system/error_code.hpp>
#include <boost/throw_exception.hpp>

#include <exception>
#include <string>

namespace velora {

// The system's outward exception: an API result code and a message. Throw it
// with VELORA_THROW so that the log can tell where it came from.
class Exception : public std::exception, public boost::exception {
public:
    Exception(boost::system::error_code code, std::string message);
    explicit Exception(std::string message);
    Exception(int apiCode, std::string message);

    const char* what() const noexcept override;

    const boost::system::error_code& code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }

private:
    boost::system::error_code code_;
    std::string message_;
};

// Marks a failed compilation, so that callers can tell it from other errors.
class VLAWGCompilerException : public Exception {
public:
    explicit VLAWGCompilerException(std::string message);
};

// "Exception: " followed by the text.
std::string prefixExceptionText(const std::string& text);

// One line with the message, and a second "Source: file:line" line when the
// exception carries its throw location.
std::string describeException(const Exception& e);

}  // namespace velora

// Throws with the current source location recorded in the exception.
#define VELORA_THROW(exception) ::boost::throw_exception((exception), BOOST_CURRENT_LOCATION)
