#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>

namespace velora {

class CancelCallback;
class Leftover;

// Everything the compiles of a thread keep per thread lives here, in one
// object on the heap reached through one thread-local pointer. The room the
// C library keeps for the thread-local data of modules loaded late is small
// (see the module's tests), and one list is what a compile inside a compile
// needs: such a compile (a Python signal handler run by the outer compile's
// poll for pending signals may compile) gets a CompileState of its own, and
// everything else here is the thread's, shared by its compiles because it
// needs nothing set aside. A new piece of per-thread state goes into one of
// the two, and a test refuses `thread_local` anywhere else.

// A part whose type belongs to a layer above this one: that layer makes it on
// first use through ThreadPart or CompilePart below, which name its type; it
// goes with the state that holds it.
class StatePart {
public:
    StatePart() = default;
    ~StatePart()
    {
        if (object_ != nullptr) {
            destroy_(object_);
        }
    }
    StatePart(const StatePart&) = delete;
    StatePart& operator=(const StatePart&) = delete;

    template <class T>
    T* get() const noexcept
    {
        return static_cast<T*>(object_);
    }
    template <class T>
    T& make()
    {
        if (object_ == nullptr) {
            object_ = new T();
            destroy_ = [](void* object) noexcept { delete static_cast<T*>(object); };
        }
        return *get<T>();
    }
    // The same for a destructor or another path that cannot fail: null when
    // there is no memory for the part.
    template <class T>
    T* makeIfMemory() noexcept
    {
        static_assert(std::is_nothrow_default_constructible_v<T>);
        if (object_ == nullptr) {
            object_ = new (std::nothrow) T();
            if (object_ == nullptr) {
                return nullptr;
            }
            destroy_ = [](void* object) noexcept { delete static_cast<T*>(object); };
        }
        return get<T>();
    }

private:
    void* object_ = nullptr;
    void (*destroy_)(void*) noexcept = nullptr;
};

// What one compile numbers and holds per thread.
struct CompileState {
    // The register numbers and label suffixes handed out (compileCounters).
    uint32_t registers = 0;
    uint32_t labels = 0;
    // The identities of records (Asm) and graph nodes (Node).
    int32_t recordIds = 0;
    int32_t nodeIds = 0;
    // The random engine of the random built-ins, with the pass that last
    // kept its state for its undo (compileCounters, made on first use).
    StatePart randomEngine;
    // The undos of the passes whose effects must not be kept
    // (effectJournal::Journal, made by the first pass).
    StatePart effectJournal;
    // The host's hook that the compile's deep loops ask (CancelScope).
    CancelCallback* cancelHook = nullptr;
    // The StopReleaseScopes open in this compile, and whether a stop unwinds
    // it (ReleaseAfterStop.hpp): per compile, so that a compile inside it
    // that stops leaves this one freeing what it drops.
    unsigned releaseScopes = 0;
    bool stopped = false;
    // A fault of the compiler's own code met where nothing could throw
    // (InternalFault.hpp); null while there is none.
    const char* internalFault = nullptr;
};

// Blocks of one size class that were given back (RecyclingAllocator.hpp).
struct RecycledBlocks {
    struct Block {
        Block* next;
    };
    Block* head = nullptr;
    std::size_t count = 0;
};
inline constexpr std::size_t kRecycledSizeStep = 16;
inline constexpr std::size_t kMostRecycledBytes = 512;

// What the compiles of one thread share, and the compile running on it.
struct ThreadState {
    ThreadState() = default;
    ~ThreadState();
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;

    // The state of the compile running on the thread: `own` but while a
    // compile inside another runs (CompileStateScope). Outside any compile
    // (tests, tools) it is `own` too.
    CompileState* compile = &own;
    CompileState own;
    // The compiles open on the thread.
    unsigned compilesOpen = 0;

    // The epoch of the scopes' look-up shortcuts (Resources); it only
    // grows, so the shortcuts of an outer compile just go stale.
    uint64_t scopeEpoch = 1;
    // The lowest frame address that leaves the stack reserve below it
    // (StackRoom.hpp); 0 until the stack's bounds are read.
    uintptr_t stackFloor = 0;

    // What stopped compiles left to be freed (ReleaseAfterStop.hpp), in the
    // order handed over.
    Leftover* firstLeftover = nullptr;
    Leftover* lastLeftover = nullptr;

    // Kept buffers and pools for the thread's next compiles. Each is taken
    // whole and handed back whole, so a compile inside another finds none
    // in use.
    RecycledBlocks recycled[kMostRecycledBytes / kRecycledSizeStep];
    StatePart spareRecordBuffers;  // SpareRecordBuffers (asm)
    StatePart keptResults;         // the pool of evaluation results (asm)
    StatePart spareScopeNames;     // storage of a large scope's names (frontend)
    StatePart spareNameSlots;      // storage of a large scope's name index (frontend)
    StatePart spareProgram;        // the joined program list's buffer (codegen)
    StatePart listingBuffers;      // the folder-listing buffers (driver)
    StatePart deflater;            // the zlib stream of the image's sections (driver)
    StatePart tracingContext;      // the active tracing span (driver)

    // The thread's state, made on first use; null once the thread is ending,
    // so that an owner freed then (a kept buffer, a result dropped late)
    // finds nothing to hand itself to rather than a destroyed object.
    // Throws std::bad_alloc when there is no memory for it.
    static ThreadState* forThread();
    // The same without making it: null when there is none.
    static ThreadState* existing() noexcept;
    // The thread's state for work that cannot go without it: a compile never
    // runs while its thread ends, so that is as much a lack of memory.
    static ThreadState& current();

private:
    static ThreadState* make();
};

namespace detail {
// The one thread-local of the compiler: the thread's state, and whether the
// thread has ended (then the state is gone for good).
struct ThreadStateSlot {
    ThreadState* state;
    bool ended;
};
extern constinit thread_local ThreadStateSlot threadStateSlot;
}  // namespace detail

inline ThreadState* ThreadState::existing() noexcept
{
    return detail::threadStateSlot.state;
}

inline ThreadState* ThreadState::forThread()
{
    ThreadState* state = detail::threadStateSlot.state;
    return state != nullptr ? state : make();
}

inline ThreadState& ThreadState::current()
{
    ThreadState* state = forThread();
    if (state == nullptr) {
        throw std::bad_alloc();
    }
    return *state;
}

// The state of the compile running on this thread.
inline CompileState& compileState()
{
    return *ThreadState::current().compile;
}

// One part of the thread's state, of type T: forThread makes it on first use
// (null once the thread is ending), existing does not.
template <class T, StatePart ThreadState::*Part>
struct ThreadPart {
    static T* forThread()
    {
        ThreadState* state = ThreadState::forThread();
        return state != nullptr ? &(state->*Part).template make<T>() : nullptr;
    }
    static T* existing() noexcept
    {
        ThreadState* state = ThreadState::existing();
        return state != nullptr ? (state->*Part).template get<T>() : nullptr;
    }
    // Makes the part on first use where nothing may fail: null without the
    // thread's state or the memory for the part.
    static T* forThreadIfMemory() noexcept
    {
        ThreadState* state = ThreadState::existing();
        return state != nullptr ? (state->*Part).template makeIfMemory<T>() : nullptr;
    }
};

// One part of the running compile's state, of type T: forCompile makes it on
// first use, existing does not.
template <class T, StatePart CompileState::*Part>
struct CompilePart {
    static T& forCompile() { return (compileState().*Part).template make<T>(); }
    static T* existing() noexcept
    {
        ThreadState* state = ThreadState::existing();
        return state != nullptr ? (state->compile->*Part).template get<T>() : nullptr;
    }
};

// One compile on this thread while it lives. The thread's first compile runs
// in the thread's own CompileState; a compile inside it gets a fresh one, and
// the outer compile's comes back when the inner one ends, so that the outer
// compile goes on as if nothing had run. Opened before anything else of the
// compile, and closed after all of it is gone.
//
// The rest of the thread's state needs nothing for a compile inside a
// compile: the tracing span restores its outer value, the scope epoch only
// grows (the outer scopes' shortcuts go stale and are renewed), the zlib
// stream is used within one call that polls nothing, and every kept buffer
// or pool is taken whole and handed back whole (a folder listing takes its
// level's buffer while it reads), so the inner compile finds none in use.
// The leftovers of stopped compiles are freed only by a thread's outermost
// compile.
class CompileStateScope {
public:
    CompileStateScope();
    ~CompileStateScope();
    CompileStateScope(const CompileStateScope&) = delete;
    CompileStateScope& operator=(const CompileStateScope&) = delete;

private:
    ThreadState& thread_;
    CompileState* outer_;
    // Set only for a compile inside another.
    std::optional<CompileState> inner_;
};

}  // namespace velora
