#include "InterpreterLock.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace velora {

InterpreterLock::InterpreterLock() : state_(PyThreadState_Get()) {}

void InterpreterLock::release() noexcept
{
    state_ = PyEval_SaveThread();
}

void InterpreterLock::take() noexcept
{
    parkingIfEnded([this] { PyEval_RestoreThread(state_); });
}

// The runtime binds the handler's reference to no object, which the
// sanitizer's null check would report.
__attribute__((no_sanitize("null"))) void InterpreterLock::runParkingIfEnded(void (*work)(void*), void* context)
{
    try {
        work(context);
    } catch (const abi::__forced_unwind&) {
        // Ending this handler would abort (the unwind must go on), so it
        // never ends.
        parkForGood();
    }
}

void InterpreterLock::parkForGood() noexcept
{
    // The process's signals go to the threads that can still act on them.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        pause();
    }
}

}  // namespace velora
