#pragma once

#include "InterpreterLock.hpp"

#include <pybind11/pybind11.h>

#include <utility>

namespace velora {

// A new reference that the call owns, got from Python code the call runs.
// Python code lets other threads have the interpreter lock, so the
// interpreter may end meanwhile and end this thread where the code asks for
// the lock again (see InterpreterLock). Such a thread must drop no reference:
// so the code runs inside the catch that parks the thread, with no owner of
// a reference between the two, and the result is owned only once the code
// has returned. Dropping it may run Python code too (the `__del__` of an
// iterator or an item the caller made), so it is dropped the same way.
class PythonResult {
public:
    PythonResult() = default;
    explicit PythonResult(PyObject* owned) noexcept : object_(owned) {}
    PythonResult(PythonResult&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    PythonResult& operator=(PythonResult&& other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~PythonResult() { drop(object_); }

    explicit operator bool() const noexcept { return object_ != nullptr; }
    PyObject* ptr() const noexcept { return object_; }
    pybind11::handle handle() const noexcept { return object_; }

private:
    static void drop(PyObject* object) noexcept
    {
        if (object != nullptr) {
            InterpreterLock::parkingIfEnded([object] { Py_DECREF(object); });
        }
    }

    PyObject* object_ = nullptr;
};

// Runs `code`, which calls into Python and returns a new reference or null,
// parking the thread there should the interpreter end it.
template <typename Code>
PythonResult callPython(Code&& code)
{
    PyObject* result = nullptr;
    InterpreterLock::parkingIfEnded([&] { result = code(); });
    return PythonResult(result);
}

// The same for code whose null result always means a raised exception.
template <typename Code>
PythonResult callPythonOrThrow(Code&& code)
{
    PythonResult result = callPython(std::forward<Code>(code));
    if (!result) {
        throw pybind11::error_already_set();
    }
    return result;
}

}  // namespace velora
