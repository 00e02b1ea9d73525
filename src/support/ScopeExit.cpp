/*
 * Runs a ScopeExit's stored callable when it is destroyed, logging any exception it throws instead
 * of letting it escape. logException turns a captured exception into text by rethrowing it and
 * catching it by type. logExceptionText formats the line and sends it to the logger, or to stderr
 * when logging is off. Every function here is noexcept and swallows failures of its own reporting.
 */
#include "support/ScopeExit.hpp"

#include "support/Exception.hpp"

#include <boost/exception/diagnostic_information.hpp>

#include <iostream>
#include <utility>

namespace velora {

ScopeExit::ScopeExit(std::function<void()>&& body) noexcept : body_(std::move(body))
{
    // A moved-from std::function is left in an unspecified state; assigning null makes it surely
    // empty.
    body = nullptr;
}

ScopeExit::~ScopeExit()
{
    runGuarded("ScopeExit dtor");
}

void ScopeExit::runGuarded(const char* context) noexcept
{
    // An empty body runs nothing and logs nothing.
    if (!body_) {
        return;
    }
    try {
        body_();
    } catch (...) {
        logException(logging::Severity::debug, std::current_exception(), context);
    }
}

namespace {

std::string textOf(const std::exception_ptr& captured)
{
    try {
        // The catch order picks the description; an unknown type gives an empty string, which is
        // logged as an unknown exception.
        std::rethrow_exception(captured);
    } catch (const Exception& e) {
        return describeException(e);
    } catch (const boost::exception& e) {
        return boost::diagnostic_information(e, false);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

}  // namespace

void logException(logging::Severity severity, const std::exception_ptr& captured, const char* context) noexcept
{
    // A null pointer means there was no exception, so nothing is logged.
    if (!captured) {
        return;
    }
    try {
        logExceptionText(severity, textOf(captured), context);
    } catch (...) {
    }
}

void logExceptionText(logging::Severity severity, const std::string& text, const char* context) noexcept
{
    try {
        std::string line;
        if (context != nullptr) {
            line.append(context).append(": ");
        }
        // For example, context "ScopeExit dtor" and text "boom" give "ScopeExit dtor: Caught
        // exception: boom".
        if (!text.empty()) {
            line.append("Caught exception: ").append(text);
        } else {
            line.append("Caught unknown exception.");
        }
        if (isLoggingEnabled()) {
            LogLine log(severity);
            if (log.isOpen()) {
                log.stream() << line;
            }
        } else {
            std::cerr << line << std::endl;
        }
    } catch (...) {
        // Reporting a failure must not become a failure of its own.
    }
}

}  // namespace velora
