#pragma once

#include "support/Logging.hpp"

#include <exception>
#include <functional>
#include <string>

namespace velora {

// Runs clean-up code when a scope ends. A destructor must not throw, so an
// exception escaping the clean-up becomes one log line instead.
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()>&& body) noexcept;
    ~ScopeExit();
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    // Runs the body (when there is one), logging at debug what it throws.
    void runGuarded(const char* context) noexcept;

private:
    std::function<void()> body_;
};

// Logs the captured exception's text; a null capture does nothing.
void logException(logging::Severity severity, const std::exception_ptr& captured, const char* context) noexcept;

// Writes "<context>: Caught exception: <text>" (or "Caught unknown exception."
// for an empty text) to the log, or to standard error when logging is off.
void logExceptionText(logging::Severity severity, const std::string& text, const char* context) noexcept;

}  // namespace velora
