#include "PendingSignalCheck.hpp"

#include <time.h>

namespace py = pybind11;

namespace velora {

namespace {

// The main thread of the main interpreter: the one thread where Python runs
// signal handlers. The interpreter answers this itself; the threading module
// would have to be imported (some 10 million instructions in a process that
// has not) and called on every compile.
bool runsSignalHandlers()
{
#if PY_VERSION_HEX < 0x030D0000
    return _PyOS_IsMainThread() != 0;
#else
    const py::module_ threading = py::module_::import("threading");
    const py::object mainThread = threading.attr("main_thread")().attr("ident");
    const py::object thisThread = threading.attr("get_ident")();
    return PyInterpreterState_Get() == PyInterpreterState_Main() && mainThread.equal(thisThread);
#endif
}

}  // namespace

PendingSignalCheck::PendingSignalCheck() : nextCheckMs(nowMs() + kIntervalMs)
{
    receivesSignals = runsSignalHandlers();
}

int64_t PendingSignalCheck::nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool PendingSignalCheck::poll()
{
    if (raised()) {
        return true;
    }
    if (!receivesSignals || ++pollsUncounted < kPollsPerClockRead) {
        return false;
    }
    pollsUncounted = 0;
    if (nowMs() < nextCheckMs) {
        return false;
    }
    lock.whileHeld([this] {
        if (PyErr_CheckSignals() != 0) {
            PyObject* raisedType = nullptr;
            PyObject* raisedValue = nullptr;
            PyObject* raisedTraceback = nullptr;
            PyErr_Fetch(&raisedType, &raisedValue, &raisedTraceback);
            type = py::reinterpret_steal<py::object>(raisedType);
            value = py::reinterpret_steal<py::object>(raisedValue);
            traceback = py::reinterpret_steal<py::object>(raisedTraceback);
        }
    });
    // Measured after the lock was taken, which may have waited for other
    // threads: the interval is the compile's own time.
    nextCheckMs = nowMs() + kIntervalMs;
    return raised();
}

void PendingSignalCheck::rethrow()
{
    PyErr_Restore(type.release().ptr(), value.release().ptr(), traceback.release().ptr());
    throw py::error_already_set();
}

}  // namespace velora
