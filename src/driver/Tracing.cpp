#include "driver/Tracing.hpp"

#include "support/NeverDestroyed.hpp"
#include "support/ThreadState.hpp"

#include <atomic>
#include <map>
#include <memory>

namespace velora::tracing {

namespace {

std::atomic<bool> tracingEnabled{false};

using RuntimeContext = std::map<std::string, std::shared_ptr<Span>>;

RuntimeContext& runtimeContext()
{
    // The thread's (support/ThreadState.hpp): a span's holder restores the
    // one before it, so a compile inside another needs none of its own.
    return ThreadState::current().tracingContext.make<RuntimeContext>();
}

const std::shared_ptr<Span>& noopSpan()
{
    static const NeverDestroyed<std::shared_ptr<Span>> span{std::make_shared<Span>()};
    return *span;
}

}  // namespace

RecordingSpan::RecordingSpan(std::string tracerName, std::string name, Attributes attributes)
    : tracerName_(std::move(tracerName)), name_(std::move(name)), attributes_(std::move(attributes))
{
}

void setTracingEnabled(bool enabled) noexcept
{
    tracingEnabled.store(enabled);
}

bool isTracingEnabled() noexcept
{
    return tracingEnabled.load();
}

std::shared_ptr<Span> activeSpan()
{
    auto& context = runtimeContext();
    const auto it = context.find(kActiveSpanKey);
    return it == context.end() ? nullptr : it->second;
}

ActiveSpanHolder::ActiveSpanHolder(std::shared_ptr<Span> span)
    : span_(std::move(span)), previous_(activeSpan())
{
    runtimeContext()[kActiveSpanKey] = span_;
}

ActiveSpanHolder::~ActiveSpanHolder()
{
    span_->end();
    // Nothing here may need memory: the entry the constructor made is set
    // back or taken out, and the key fits a string's own room.
    const ThreadState* thread = ThreadState::existing();
    RuntimeContext* context = thread != nullptr ? thread->tracingContext.get<RuntimeContext>() : nullptr;
    if (context == nullptr) {
        return;
    }
    const auto entry = context->find(kActiveSpanKey);
    if (entry == context->end()) {
        return;
    }
    if (previous_) {
        entry->second = previous_;
    } else {
        context->erase(entry);
    }
}

std::unique_ptr<ActiveSpanHolder> startActiveSpan(const std::string& tracerName, const std::string& spanName,
                                                  Attributes attributes)
{
    if (!isTracingEnabled()) {
        return std::make_unique<ActiveSpanHolder>(noopSpan());
    }
    return std::make_unique<ActiveSpanHolder>(
        std::make_shared<RecordingSpan>(tracerName, spanName, std::move(attributes)));
}

}  // namespace velora::tracing
