#pragma once

#include "support/CancelCallback.hpp"

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>

namespace velora {

// Lets Ctrl-C stop a compile that runs with the interpreter lock released.
// Each poll, at most every few milliseconds, takes the lock just long enough
// to let Python run its pending signal handlers. When a handler raises
// (KeyboardInterrupt for Ctrl-C), the exception is kept and every later poll
// asks the compile to stop; the caller then raises it in place of whatever
// the stopped compile produced.
//
// Lives on the calling thread, which holds the interpreter lock when it
// creates and destroys the object.
class PendingSignalCheck : public CancelCallback {
public:
    bool poll() override;

    bool raised() const { return static_cast<bool>(type); }
    // Makes the kept exception Python's current error. Needs the lock.
    [[noreturn]] void rethrow();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{20};
    // The compile polls at every node it evaluates; reading the clock at
    // every poll would cost more than the node. Polls in between only count.
    static constexpr uint32_t kPollsPerClockRead = 16;

    uint32_t pollsUncounted = 0;

    Clock::time_point nextCheck = Clock::now() + kInterval;
    pybind11::object type;
    pybind11::object value;
    pybind11::object traceback;
};

}  // namespace velora
