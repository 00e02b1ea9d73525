#pragma once

#include <pybind11/pybind11.h>

#include <cxxabi.h>

#include <type_traits>

namespace velora {

// Releases the interpreter lock for a compile and takes it back, for the
// thread that made the object while holding the lock.
//
// A compile may still run on a daemon thread when the interpreter ends.
// CPython 3.11 then ends any thread other than the finalizing one that asks
// for the lock with pthread_exit: a forced unwind through whatever called it.
// Our frames cannot take that unwind: the lock is taken back from deep inside
// the compile (for the image's bytes, for pending signals), whose noexcept
// frames would terminate the process and whose `catch (...)` handlers would
// swallow it (which aborts too); and every destructor the unwind ran would
// drop Python references without the lock while the interpreter is torn down.
// So the frame that asked for the lock catches the unwind and parks the
// thread for good, blocked and touching nothing, until the process ends:
// what later interpreter versions do with such threads themselves. The
// interpreter's own test decides, so the finalizing thread is never parked.
class InterpreterLock {
public:
    InterpreterLock();
    InterpreterLock(const InterpreterLock&) = delete;
    InterpreterLock& operator=(const InterpreterLock&) = delete;

    void release() noexcept;
    // Returns holding the lock, or never.
    void take() noexcept;

    // Runs `work` with the lock taken and releases it again, also when
    // `work` throws.
    template <typename Work>
    void whileHeld(Work&& work)
    {
        take();
        const ReleaseAtEnd releaseAgain{*this};
        parkingIfEnded(work);
    }

    // Runs `work`; a thread the interpreter ends in it (which it may when
    // `work` takes the lock or runs Python code, which lets other threads
    // have it) is parked there for good.
    template <typename Work>
    static void parkingIfEnded(Work&& work)
    {
        runParkingIfEnded([](void* context) { (*static_cast<std::remove_reference_t<Work>*>(context))(); },
                          &work);
    }

private:
    // Not a template: the sanitizer cannot be told to leave a template's
    // handler alone.
    static void runParkingIfEnded(void (*work)(void*), void* context);
    // Blocks the calling thread until the process ends.
    [[noreturn]] static void parkForGood() noexcept;

    struct ReleaseAtEnd {
        InterpreterLock& lock;
        ~ReleaseAtEnd() { lock.release(); }
    };

    PyThreadState* state_;
};

// Holds the lock released for its own lifetime.
class InterpreterLockReleased {
public:
    explicit InterpreterLockReleased(InterpreterLock& lock) : lock_(lock) { lock_.release(); }
    ~InterpreterLockReleased() { lock_.take(); }
    InterpreterLockReleased(const InterpreterLockReleased&) = delete;
    InterpreterLockReleased& operator=(const InterpreterLockReleased&) = delete;

private:
    InterpreterLock& lock_;
};

}  // namespace velora
