/*
 * Checks the tracing layer. Active-span holders install their span as the current one and restore
 * the previous span when destroyed. startCompileOrdoSpan records five attributes for a compile
 * call. TracingSwitch turns tracing on for a test and off again when it leaves scope, so each test
 * starts with tracing off.
 */
#include "driver/CompileOrdoSpan.hpp"
#include "driver/Tracing.hpp"

#include <gtest/gtest.h>

namespace velora {
namespace {

class TracingSwitch {
public:
    explicit TracingSwitch(bool on) { tracing::setTracingEnabled(on); }
    ~TracingSwitch() { tracing::setTracingEnabled(false); }
};

TEST(Tracing, SpansAreNoOpsWhileTracingIsOff)
{
    ASSERT_FALSE(tracing::isTracingEnabled());
    EXPECT_EQ(tracing::activeSpan(), nullptr);
    {
        // Even with tracing off, the holder installs a span as the active one; it simply does not
        // record.
        const auto holder = startCompileOrdoSpan("const x = 1;", "VESKA8", 0, "", "{}");
        EXPECT_FALSE(holder->span().isRecording());
        EXPECT_EQ(tracing::activeSpan().get(), &holder->span());
    }
    EXPECT_EQ(tracing::activeSpan(), nullptr);
}

TEST(Tracing, HoldersNestAndRestoreTheOuterSpan)
{
    const TracingSwitch on(true);
    const auto outer = tracing::startActiveSpan("t", "outer", {});
    {
        const auto inner = tracing::startActiveSpan("t", "inner", {});
        EXPECT_EQ(tracing::activeSpan().get(), &inner->span());
    }
    EXPECT_EQ(tracing::activeSpan().get(), &outer->span());
}

TEST(Tracing, CompileOrdoSpanCarriesItsFiveAttributesInOrder)
{
    const TracingSwitch on(true);
    std::shared_ptr<tracing::Span> span;
    {
        // The code is 8 ASCII bytes, a newline and a two-byte UTF-8 character. Its size attribute
        // is therefore 11 bytes, although it has only 10 characters.
        const auto holder = startCompileOrdoSpan("wait(1);\n\xc3\xa9", "VESKA8", 3, "['ME']", "{'samplerate': 1.0}");
        // The span is kept past the holder's scope, so it can be inspected after the holder has
        // ended it.
        span = tracing::activeSpan();
    }
    // With tracing on the span must be a RecordingSpan; otherwise this reference cast throws
    // std::bad_cast.
    const auto& recorded = dynamic_cast<const tracing::RecordingSpan&>(*span);
    EXPECT_TRUE(recorded.ended());
    EXPECT_EQ(recorded.tracerName(), "velora.core");
    EXPECT_EQ(recorded.name(), "compile_ordo()");
    const tracing::Attributes expected{
        {"compileOrdo.ordoCode.sizeBytes", int64_t{11}},
        {"compileOrdo.device.type", std::string("VESKA8")},
        {"compileOrdo.device.awgCore", int64_t{3}},
        {"compileOrdo.options", std::string("['ME']")},
        {"compileOrdo.kwargs", std::string("{'samplerate': 1.0}")},
    };
    EXPECT_EQ(recorded.attributes(), expected);
}

}  // namespace
}  // namespace velora
