#include "support/CancelScope.hpp"

#include "support/ThreadState.hpp"

namespace velora {

// A compile runs on one thread from start to end, so its hook lives in the
// thread's state of that compile.
CancelScope::CancelScope(const std::weak_ptr<CancelCallback>& hook)
    : hook_(hook.lock()), state_(compileState()), outer_(state_.cancelHook)
{
    if (hook_) {
        state_.cancelHook = hook_.get();
    }
}

CancelScope::~CancelScope() { state_.cancelHook = outer_; }

void stopIfCancelled()
{
    const ThreadState* thread = ThreadState::existing();
    CancelCallback* hook = thread != nullptr ? thread->compile->cancelHook : nullptr;
    if (hook != nullptr && hook->poll()) {
        throw CompileCancelled();
    }
}

void stopIfCancelled(const std::shared_ptr<CancelCallback>& hook)
{
    if (hook && hook->poll()) {
        throw CompileCancelled();
    }
}

}  // namespace velora
