#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace velora {

// Freeing what a long compile built (millions of records, the graph, the
// wave tables) takes a good part of a second, and a compile stopped at its
// host's request (Ctrl-C) must not keep the host waiting that long. So
// while a stop unwinds a compile that runs inside a StopReleaseScope, the
// owners of large things hand them to the thread's leftovers
// (keepAfterStop) instead of freeing them. The leftovers are freed when the
// thread opens its next such scope, one after another and asking to stop
// between them (stopIfCancelled, which a CancelScope opened before the
// scope answers), or when the thread ends. Only what stopped compiles built
// waits, and each next compile frees it before it builds anything itself.
class StopReleaseScope {
public:
    // Frees what stopped compiles on this thread left, unless the thread
    // runs a compile already (this one is inside it, or opened a scope
    // before). Throws CompileCancelled when asked to stop meanwhile; what is
    // not freed yet stays for the next scope.
    StopReleaseScope();
    ~StopReleaseScope();
    StopReleaseScope(const StopReleaseScope&) = delete;
    StopReleaseScope& operator=(const StopReleaseScope&) = delete;
};

// Whether a stop unwinds the compile running on this thread: from the first
// CompileCancelled made inside its scope until the scope closes. Per compile
// (ThreadState.hpp): a compile inside it that stops leaves it as it was.
bool unwindingStop() noexcept;
// Marks the compile running on this thread as stopped; nothing when it has
// no scope open. CompileCancelled does it when it is made.
void markStopped() noexcept;

// One thing kept until the thread's next compile or its end.
class Leftover {
public:
    virtual ~Leftover() = default;
    Leftover* next = nullptr;
};

namespace detail {

template <class T>
class HeldLeftover final : public Leftover {
public:
    explicit HeldLeftover(T&& object) noexcept : object_(std::move(object)) {}

private:
    T object_;
};

// Appends to the thread's leftovers; frees `leftover` at once when the
// thread is ending.
void keepLeftover(Leftover* leftover) noexcept;

// Lets owners free at once while it lives, though a stop unwinds.
class FreeingAtOnce {
public:
    FreeingAtOnce() noexcept;
    ~FreeingAtOnce();
    FreeingAtOnce(const FreeingAtOnce&) = delete;
    FreeingAtOnce& operator=(const FreeingAtOnce&) = delete;

private:
    bool stopped_;
};

}  // namespace detail

// Keeps `object` (moved in without a copy) until the thread's next compile
// or its end. Without memory for the holder, the object is freed at once.
template <class T>
void keepAfterStop(T object) noexcept
{
    static_assert(std::is_nothrow_move_constructible_v<T>);
    auto* held = new (std::nothrow) detail::HeldLeftover<T>(std::move(object));
    if (held != nullptr) {
        detail::keepLeftover(held);
        return;
    }
    const detail::FreeingAtOnce atOnce;
    T freed = std::move(object);
}

// Holds one large owner in a scope: a stop that unwinds the scope hands it
// to the leftovers, anything else frees it where it is.
template <class T>
class KeptAfterStop {
public:
    KeptAfterStop() = default;
    explicit KeptAfterStop(T&& value) noexcept : value_(std::move(value)) {}
    ~KeptAfterStop()
    {
        if (unwindingStop()) {
            keepAfterStop(std::move(value_));
        }
    }
    KeptAfterStop(const KeptAfterStop&) = delete;
    KeptAfterStop& operator=(const KeptAfterStop&) = delete;

    T& operator*() noexcept { return value_; }
    T* operator->() noexcept { return &value_; }

private:
    T value_;
};

}  // namespace velora
