#pragma once

#include "InterpreterLock.hpp"

#include "support/CancelCallback.hpp"

#include <pybind11/pybind11.h>

#include <cstdint>

namespace velora {

// Lets Ctrl-C stop a compile that runs with the interpreter lock released.
// Polls read a coarse clock (every few polls, since the compile polls at
// every node) and, at most every few milliseconds of the compile's time,
// take the lock just long enough to let Python run its pending signal
// handlers. When a handler raises (KeyboardInterrupt for Ctrl-C), the
// exception is kept and every later poll asks the compile to stop; the
// caller then raises it in place of whatever the stopped compile produced.
//
// Python runs signal handlers only on the main thread of the main
// interpreter: a compile on any other thread never takes the lock to ask.
//
// Lives on the calling thread, which holds the interpreter lock when it
// creates and destroys the object.
class PendingSignalCheck : public CancelCallback {
public:
    PendingSignalCheck();

    bool poll() override;

    bool raised() const { return static_cast<bool>(type); }
    // Makes the kept exception Python's current error. Needs the lock.
    [[noreturn]] void rethrow();

private:
    // Milliseconds of a monotonic clock that is cheap to read.
    static int64_t nowMs();

    static constexpr int64_t kIntervalMs = 5;
    // Reading even the coarse clock at every poll would cost a tenth of a
    // node's evaluation; the callers that poll seldom poll every few hundred
    // microseconds, so a few polls between reads keep the answer prompt.
    static constexpr uint32_t kPollsPerClockRead = 8;

    InterpreterLock lock;
    bool receivesSignals = false;
    uint32_t pollsUncounted = 0;
    int64_t nextCheckMs = 0;
    pybind11::object type;
    pybind11::object value;
    pybind11::object traceback;
};

}  // namespace velora
