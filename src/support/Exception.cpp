/*
 * Implements the Exception hierarchy and describeException, which renders an exception as text.
 * Constructors without an error code use the general API code, and what returns the stored
 * message. describeException adds the throw location when VELORA_THROW recorded one, shortening
 * the path relative to the source tree root.
 */
#include "support/Exception.hpp"

#include "support/BuildFolder.hpp"

#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>

#include <cstring>
#include <utility>

namespace velora {

Exception::Exception(boost::system::error_code code, std::string message)
    : code_(code), message_(std::move(message))
{
}

Exception::Exception(std::string message)
    : Exception(makeApiErrorCode(apiErrorGeneral), std::move(message))
{
}

Exception::Exception(int apiCode, std::string message)
    : Exception(makeApiErrorCode(apiCode), std::move(message))
{
}

const char* Exception::what() const noexcept
{
    return message_.c_str();
}

VLAWGCompilerException::VLAWGCompilerException(std::string message)
    : Exception(std::move(message))
{
}

std::string prefixExceptionText(const std::string& text)
{
    return "Exception: " + text;
}

namespace {

std::string sourceLine(const char* file, int line)
{
    // Paths inside the source tree are shown relative to its root; a path
    // elsewhere stays whole rather than losing unrelated leading characters.
    std::string path = relativeToBuildFolder(file);
    // The trailing slash stops a sibling directory whose name merely begins like the root from
    // being cut.
    const std::string root = buildRoot() + "/";
    if (path.compare(0, root.size(), root) == 0) {
        path.erase(0, root.size());
    }
    return "\nSource: " + path + ":" + std::to_string(line);
}

}  // namespace

std::string describeException(const Exception& e)
{
    // A failure while building the text, such as lack of memory, gives a prefixed fallback line
    // instead of leaving this function.
    try {
        const char* message = e.what();
        std::string text(message, std::strlen(message));
        const char* const* file = boost::get_error_info<boost::throw_file>(e);
        const int* line = boost::get_error_info<boost::throw_line>(e);
        // An exception thrown without VELORA_THROW carries no file or line; then only the message
        // line comes back.
        if (file != nullptr && *file != nullptr && line != nullptr) {
            text += sourceLine(*file, *line);
        }
        return prefixExceptionText(text);
    } catch (const std::exception& failure) {
        return prefixExceptionText(failure.what());
    } catch (...) {
        return prefixExceptionText("<unknown exception type>");
    }
}

}  // namespace velora
