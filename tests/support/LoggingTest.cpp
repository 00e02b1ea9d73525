/*
 * Checks the logging helpers. With logging off at load, a LogLine stays closed, and ScopeExit
 * writes any exception escaping its body as one line on standard error. The EnabledLogging fixture
 * instead attaches a collecting sink and switches the core on. Its TearDown switches the core off
 * again, since IsSwitchedOffAtLoad expects it off.
 */
#include "support/ExactCompare.hpp"
#include "support/Exception.hpp"
#include "support/Logging.hpp"
#include "support/ScopeExit.hpp"

#include <boost/exception/info.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core/core.hpp>
#include <boost/log/expressions/message.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora {
namespace {

using logging::Severity;

// Returns all the text written to standard error while the action runs, using gtest's internal
// capture around the call.
std::string stderrOf(const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

TEST(Logging, IsSwitchedOffAtLoad)
{
    EXPECT_FALSE(isLoggingEnabled());
    LogLine line(Severity::fatal);
    // Even fatal, the last named severity, gives a closed line while the core is disabled.
    EXPECT_FALSE(line.isOpen());
}

TEST(ScopeExit, RunsItsBodyOnceAtScopeEnd)
{
    int runs = 0;
    {
        ScopeExit guard([&] { ++runs; });
        // The body has not run yet: it runs in the guard's destructor at the closing brace.
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
}

TEST(ScopeExit, TakesTheFunctionOver)
{
    std::function<void()> body = [] {};
    ScopeExit guard(std::move(body));
    // The guard moves the function in instead of copying it, which leaves the caller's one empty.
    EXPECT_FALSE(body);
}

TEST(ScopeExit, EscapingExceptionsBecomeOneLineOnStandardError)
{
    // A thrown integer and a std::exception with empty what() both give the unknown-exception
    // line, velora's Exception text carries an "Exception: " prefix, and a null body prints
    // nothing.
    const struct {
        const char* name;
        std::function<void()> body;
        std::string expected;
    } cases[] = {
        {"runtime_error", [] { throw std::runtime_error("boom"); },
         "ScopeExit dtor: Caught exception: boom\n"},
        {"integer", [] { throw 42; }, "ScopeExit dtor: Caught unknown exception.\n"},
        {"empty what", [] { throw std::runtime_error(""); }, "ScopeExit dtor: Caught unknown exception.\n"},
        {"velora exception", [] { throw Exception("bad folder"); },
         "ScopeExit dtor: Caught exception: Exception: bad folder\n"},
        {"empty body", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied because the cases are const and the guard takes its function by move.
        auto body = c.body;
        EXPECT_EQ(stderrOf([&] { ScopeExit guard(std::move(body)); }), c.expected);
    }
}

TEST(ScopeExit, OtherBoostExceptionsUseTheirDiagnosticText)
{
    struct Tagged : boost::exception {};
    using Detail = boost::error_info<struct DetailTag, int>;
    // Tagged derives only from boost::exception, so its text comes from Boost's diagnostic
    // information, which carries the attached 1234.
    const std::string out = stderrOf([] { ScopeExit guard([] { throw Tagged() << Detail(1234); }); });
    // rfind at position 0 matches only at the start, so this checks a prefix.
    EXPECT_EQ(out.rfind("ScopeExit dtor: Caught exception: ", 0), 0u) << out;
    EXPECT_NE(out.find("1234"), std::string::npos) << out;
}

TEST(LogExceptionText, NullContextLeavesNoPrefix)
{
    EXPECT_EQ(stderrOf([] { logExceptionText(Severity::error, "oops", nullptr); }),
              "Caught exception: oops\n");
    EXPECT_EQ(stderrOf([] { logExceptionText(Severity::error, "", nullptr); }), "Caught unknown exception.\n");
}

TEST(LogException, NullCaptureDoesNothing)
{
    EXPECT_EQ(stderrOf([] { logException(Severity::error, nullptr, "ctx"); }), "");
}

// Collects the records that reach the core while a test switches logging on.
class CollectingBackend : public boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
public:
    void consume(const boost::log::record_view& record)
    {
        // Either attribute may be missing from a record; a missing one is written as "?" so each
        // line still has two parts.
        const auto severity = boost::log::extract<Severity>("Severity", record);
        const auto message = boost::log::extract<std::string>("Message", record);
        lines.push_back(std::string(severity ? logging::severityName(*severity) : "?") + " " +
                        (message ? *message : std::string("?")));
    }
    std::vector<std::string> lines;
};

class EnabledLogging : public testing::Test {
protected:
    // The core is process-wide, so the sink added here and the switch turned on must both be
    // undone in TearDown.
    void SetUp() override
    {
        backend = boost::make_shared<CollectingBackend>();
        sink = boost::make_shared<boost::log::sinks::synchronous_sink<CollectingBackend>>(backend);
        boost::log::core::get()->add_sink(sink);
        boost::log::core::get()->set_logging_enabled(true);
    }
    void TearDown() override
    {
        // Switching off before removing the sink restores the state at load that tests outside the
        // fixture rely on.
        boost::log::core::get()->set_logging_enabled(false);
        boost::log::core::get()->remove_sink(sink);
    }
    boost::shared_ptr<CollectingBackend> backend;
    boost::shared_ptr<boost::log::sinks::synchronous_sink<CollectingBackend>> sink;
};

TEST_F(EnabledLogging, LinesAreRecordsWithTheirSeverity)
{
    {
        LogLine line(Severity::warning);
        ASSERT_TRUE(line.isOpen());
        line.stream() << "value " << 3;
    }
    VELORA_LOG(Severity::status) << "via macro";
    {
        ScopeExit guard([] { throw std::runtime_error("boom"); });
    }
    // With logging on, ScopeExit's report goes to the log at debug severity instead of standard
    // error.
    EXPECT_EQ(backend->lines, (std::vector<std::string>{"warning value 3", "status via macro",
                                                        "debug ScopeExit dtor: Caught exception: boom"}));
}

TEST(Logging, SeverityNames)
{
    const char* names[] = {"trace", "debug", "info", "status", "warning", "error", "fatal"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(logging::severityName(static_cast<Severity>(i)), names[i]);
    }
    // A value past the seven named severities gives "unknown".
    EXPECT_STREQ(logging::severityName(static_cast<Severity>(7)), "unknown");
}

TEST(IsEqual, IsExactAndFalseForNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(isEqual(nan, nan));
    EXPECT_FALSE(isEqual(nan, 1.0));
    // isEqual is exact: signed zeros match, NaN matches nothing, and 0.1 + 0.2 rounds to
    // 0.30000000000000004, not to the double nearest 0.3.
    EXPECT_TRUE(isEqual(0.0, -0.0));
    EXPECT_TRUE(isEqual(0.1 + 0.2, 0.1 + 0.2));
    EXPECT_FALSE(isEqual(0.1 + 0.2, 0.3));
}

}  // namespace
}  // namespace velora
