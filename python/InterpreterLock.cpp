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
    try {
        PyEval_RestoreThread(state_);
    } catch (const abi::__forced_unwind&) {
        parkForGood();
    }
}

void InterpreterLock::parkForGood() noexcept
{
    // Handling the unwind must not end (that would abort), so the thread
    // stays in the handler. The process's signals go to the threads that
    // can still act on them.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        pause();
    }
}

}  // namespace velora
