#include "PendingSignalCheck.hpp"

#include <time.h>

namespace py = pybind11;

namespace velora {

PendingSignalCheck::PendingSignalCheck() : nextCheckMs(nowMs() + kIntervalMs)
{
    const py::module_ threading = py::module_::import("threading");
    const py::object mainThread = threading.attr("main_thread")().attr("ident");
    const py::object thisThread = threading.attr("get_ident")();
    receivesSignals = PyInterpreterState_Get() == PyInterpreterState_Main() && mainThread.equal(thisThread);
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
    py::gil_scoped_acquire lock;
    if (PyErr_CheckSignals() != 0) {
        PyObject* raisedType = nullptr;
        PyObject* raisedValue = nullptr;
        PyObject* raisedTraceback = nullptr;
        PyErr_Fetch(&raisedType, &raisedValue, &raisedTraceback);
        type = py::reinterpret_steal<py::object>(raisedType);
        value = py::reinterpret_steal<py::object>(raisedValue);
        traceback = py::reinterpret_steal<py::object>(raisedTraceback);
    }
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
