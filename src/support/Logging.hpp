#pragma once

#include <boost/log/core/record.hpp>
#include <boost/log/sources/global_logger_storage.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>

#include <cstdint>
#include <optional>
#include <ostream>

namespace velora {
namespace logging {

enum class Severity : std::int32_t {
    trace = 0,
    debug = 1,
    info = 2,
    status = 3,
    warning = 4,
    error = 5,
    fatal = 6,
};

// "trace" ... "fatal"; "unknown" for a value outside the enumeration.
const char* severityName(Severity severity) noexcept;
std::ostream& operator<<(std::ostream& out, Severity severity);

// The one process-wide logger, created on first use.
BOOST_LOG_GLOBAL_LOGGER(vlLogger, boost::log::sources::severity_logger_mt<Severity>)

}  // namespace logging

// The module switches the logging core off while it loads, so in normal use
// this is false and every LogLine stays closed.
bool isLoggingEnabled();

// One log statement. Write into stream() only while isOpen(); the record is
// pushed when the line is destroyed (or closed early).
class LogLine {
public:
    explicit LogLine(logging::Severity severity);
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    bool isOpen() const noexcept { return self_ != nullptr; }
    boost::log::record_ostream& stream() noexcept { return stream_; }
    // Pushes the record now; the line is closed afterwards.
    void close() noexcept;

private:
    std::optional<boost::log::record> record_;
    boost::log::record_ostream stream_;
    LogLine* self_ = nullptr;
};

}  // namespace velora

// Streams one line at the given severity when logging is on; the operands
// after it are not evaluated otherwise.
#define VELORA_LOG(severity)                                                                       \
    for (::velora::LogLine velora_log_line_(severity); velora_log_line_.isOpen();                  \
         velora_log_line_.close())                                                                 \
    velora_log_line_.stream()
