#include "support/CancelScope.hpp"

namespace velora {

namespace {
// A compile runs on one thread from start to end, so its hook is the thread's.
thread_local CancelCallback* currentHook = nullptr;
}  // namespace

CancelScope::CancelScope(const std::weak_ptr<CancelCallback>& hook) : hook_(hook.lock()), outer_(currentHook)
{
    if (hook_) {
        currentHook = hook_.get();
    }
}

CancelScope::~CancelScope() { currentHook = outer_; }

void stopIfCancelled()
{
    if (currentHook != nullptr && currentHook->poll()) {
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
