#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace velora {

class CancelCallback;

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
// A stop asked while such an owner frees what it holds, at the end of a
// compile as anywhere, is answered the same way (releaseInPieces).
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

// Frees a vector a piece of elements at a time (defined below).
template <class T, class Allocator>
void releaseInPieces(std::vector<T, Allocator>& items) noexcept;

namespace detail {

// A vector kept is freed as one held by its owner would be: a piece at a
// time, asking between pieces.
template <class T>
class HeldLeftover final : public Leftover {
public:
    explicit HeldLeftover(T&& object) noexcept : object_(std::move(object)) {}
    ~HeldLeftover() override
    {
        if constexpr (requires { releaseInPieces(object_); }) {
            releaseInPieces(object_);
        }
    }

private:
    T object_;
};

// Appends to the thread's leftovers; frees `leftover` at once when the
// thread is ending.
void keepLeftover(Leftover* leftover) noexcept;

// Lets owners free at once while it lives, though a stop unwinds or is
// asked for.
class FreeingAtOnce {
public:
    FreeingAtOnce() noexcept;
    ~FreeingAtOnce();
    FreeingAtOnce(const FreeingAtOnce&) = delete;
    FreeingAtOnce& operator=(const FreeingAtOnce&) = delete;

private:
    bool stopped_;
    CancelCallback* hook_;
};

}  // namespace detail

// The C library's heap keeps freed small blocks aside and merges all of them
// at its next large request or free: after the hundreds of thousands of a
// large table that took a tenth of a second that asked nothing. A large
// request after each piece of a free merges that piece's blocks there.
void mergeFreedSmallBlocks() noexcept;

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

// Whether what an owner is about to free goes to the leftovers instead: a
// stop unwinds the compile running on this thread, or its host asks it to
// stop now, which marks the compile stopped so that what it drops after
// goes there too. Asked before and between the pieces of a large free,
// wherever it runs: a free as long as the end of a compile asks like any
// other long loop.
bool stopAskedWhileFreeing() noexcept;

// Elements freed between two questions: a few hundred microseconds of the
// slowest (a wave with its samples and names), as the hook reads its clock
// only every few questions.
inline constexpr std::size_t kFreedPiece = 256;

// Frees a large owner a piece at a time: `freePiece()` frees one piece and
// tells whether there was any. Asks before each piece; once a stop is asked,
// what is left of the owner goes to the leftovers, moved out whole.
template <class Owner, class FreePiece>
void releaseInPieces(Owner& owner, FreePiece&& freePiece) noexcept
{
    do {
        if (stopAskedWhileFreeing()) {
            keepAfterStop(std::move(owner));
            return;
        }
    } while (freePiece() && (mergeFreedSmallBlocks(), true));
}

// Frees up to kFreedPiece elements of `items`: a vector's last, the first of
// a container of nodes. False when it held none.
template <class Items>
bool freePieceOf(Items& items) noexcept
{
    if (items.empty()) {
        return false;
    }
    const std::size_t count = std::min(kFreedPiece, items.size());
    if constexpr (requires { items.pop_back(); }) {
        for (std::size_t i = 0; i < count; ++i) {
            items.pop_back();
        }
    } else {
        items.erase(items.begin(), std::next(items.begin(), static_cast<std::ptrdiff_t>(count)));
    }
    return true;
}

template <class T, class Allocator>
void releaseInPieces(std::vector<T, Allocator>& items) noexcept
{
    if (!items.empty()) {
        releaseInPieces(items, [&items] { return freePieceOf(items); });
    }
}

// Holds one large owner in a scope: a stop that unwinds the scope, or one
// asked for when the scope ends, hands it to the leftovers; anything else
// frees it where it is (a vector a piece at a time, asking between pieces).
template <class T>
class KeptAfterStop {
public:
    KeptAfterStop() = default;
    explicit KeptAfterStop(T&& value) noexcept : value_(std::move(value)) {}
    ~KeptAfterStop()
    {
        if constexpr (requires { releaseInPieces(value_); }) {
            releaseInPieces(value_);
        } else if (stopAskedWhileFreeing()) {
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
