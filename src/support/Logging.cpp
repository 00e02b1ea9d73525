#include "support/Logging.hpp"

#include "support/NeverDestroyed.hpp"

#include <boost/log/core/core.hpp>
#include <boost/log/keywords/severity.hpp>

#include <array>
#include <iostream>

namespace velora {
namespace logging {

BOOST_LOG_GLOBAL_LOGGER_DEFAULT(vlLogger, boost::log::sources::severity_logger_mt<Severity>)

namespace {

constexpr std::array<const char*, 7> severityNames = {
    "trace", "debug", "info", "status", "warning", "error", "fatal",
};

// The logging core, held for good: a compile still running on another
// thread while the process exits asks it whether logging is on after the
// logging library's own hold on it has gone with the statics.
const boost::log::core_ptr& loggingCore()
{
    static const NeverDestroyed<boost::log::core_ptr> core{boost::log::core::get()};
    return *core;
}

// No sink, filter or attribute is ever set up by the module, so logging is off
// from load onwards unless an embedding program configured the core first.
struct LoggingInitialisation {
    LoggingInitialisation() noexcept
    {
        try {
            const auto& core = loggingCore();
            if (core->get_global_attributes().empty()) {
                core->set_logging_enabled(false);
            }
        } catch (...) {
            try {
                std::cerr << "Error: Caught exception during logging initialization." << std::endl;
            } catch (...) {
            }
        }
    }
};

const LoggingInitialisation loggingInitialisation;

}  // namespace

const char* severityName(Severity severity) noexcept
{
    const auto index = static_cast<std::int32_t>(severity);
    return index >= 0 && index < static_cast<std::int32_t>(severityNames.size()) ? severityNames[index]
                                                                                   : "unknown";
}

std::ostream& operator<<(std::ostream& out, Severity severity)
{
    return out << severityName(severity);
}

}  // namespace logging

bool isLoggingEnabled()
{
    return logging::loggingCore()->get_logging_enabled();
}

LogLine::LogLine(logging::Severity severity)
{
    if (!isLoggingEnabled()) {
        return;
    }
    // The multi-thread logger takes its own lock (shared) while it opens the record.
    boost::log::record record = logging::vlLogger::get().open_record(boost::log::keywords::severity = severity);
    if (record) {
        record_.emplace(std::move(record));
        stream_.attach_record(*record_);
        self_ = this;
    }
}

void LogLine::close() noexcept
{
    if (self_ != nullptr) {
        try {
            stream_.flush();
            logging::vlLogger::get().push_record(std::move(*record_));
        } catch (...) {
            // A lost log line must never turn into a failure of the caller.
        }
        self_ = nullptr;
    }
    stream_.detach_from_record();
    record_.reset();
}

LogLine::~LogLine()
{
    close();
}

}  // namespace velora
