#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A minimal tracing layer: spans with attributes and a per-thread runtime
// context holding the active span. Tracing is off unless a host switches it
// on, and then spans only record in memory: there is no exporter. Off, every
// span is a shared no-op span that costs no allocation per call.
namespace velora::tracing {

using AttributeValue = std::variant<int64_t, std::string>;
using Attributes = std::vector<std::pair<std::string, AttributeValue>>;

// The key of the active span in the runtime context.
inline constexpr const char* kActiveSpanKey = "active_span";

class Span {
public:
    virtual ~Span() = default;
    // False for the no-op span.
    virtual bool isRecording() const { return false; }
    virtual void end() {}
};

// A span that keeps what it was started with, for a host that switched
// tracing on.
class RecordingSpan : public Span {
public:
    RecordingSpan(std::string tracerName, std::string name, Attributes attributes);

    bool isRecording() const override { return true; }
    void end() override { ended_ = true; }

    const std::string& tracerName() const { return tracerName_; }
    const std::string& name() const { return name_; }
    const Attributes& attributes() const { return attributes_; }
    bool ended() const { return ended_; }

private:
    std::string tracerName_;
    std::string name_;
    Attributes attributes_;
    bool ended_ = false;
};

// Process-wide; nothing in the module calls the setter.
void setTracingEnabled(bool enabled) noexcept;
bool isTracingEnabled() noexcept;

// The active span of this thread, or null outside any span.
std::shared_ptr<Span> activeSpan();

// Owns a span and its activation: while it lives the span is the thread's
// active span; its destruction ends the span and restores the span that was
// active before.
class ActiveSpanHolder {
public:
    explicit ActiveSpanHolder(std::shared_ptr<Span> span);
    ~ActiveSpanHolder();
    ActiveSpanHolder(const ActiveSpanHolder&) = delete;
    ActiveSpanHolder& operator=(const ActiveSpanHolder&) = delete;

    Span& span() const { return *span_; }

private:
    std::shared_ptr<Span> span_;
    std::shared_ptr<Span> previous_;
};

// A recording span when tracing is on, the no-op span otherwise; either way
// made the active span until the holder is destroyed.
std::unique_ptr<ActiveSpanHolder> startActiveSpan(const std::string& tracerName, const std::string& spanName,
                                                  Attributes attributes);

}  // namespace velora::tracing
