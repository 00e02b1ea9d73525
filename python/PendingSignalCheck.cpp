#include "PendingSignalCheck.hpp"

namespace py = pybind11;

namespace velora {

bool PendingSignalCheck::poll()
{
    if (raised()) {
        return true;
    }
    if (++pollsUncounted < kPollsPerClockRead) {
        return false;
    }
    pollsUncounted = 0;
    const Clock::time_point now = Clock::now();
    if (now < nextCheck) {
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
    nextCheck = Clock::now() + kInterval;
    return raised();
}

void PendingSignalCheck::rethrow()
{
    PyErr_Restore(type.release().ptr(), value.release().ptr(), traceback.release().ptr());
    throw py::error_already_set();
}

}  // namespace velora
