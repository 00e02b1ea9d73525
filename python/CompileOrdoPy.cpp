#include "CompileOrdoPy.hpp"

#include "InterpreterLock.hpp"
#include "KeywordsJson.hpp"
#include "PythonCall.hpp"
#include "PendingSignalCheck.hpp"

#include "driver/CompileOrdo.hpp"
#include "driver/CompileOrdoSpan.hpp"
#include "image/LibElf.hpp"
#include "support/ThreadState.hpp"

#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace py = pybind11;

namespace velora {

namespace {

// The text of a str as UTF-8, without a copy: CPython keeps the encoded form
// with the object (an ASCII str is its own), and the caller holds the object
// for the whole call. Text that UTF-8 cannot hold fails as the conversion to
// std::string does.
std::string_view utf8View(const py::str& text)
{
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (data == nullptr) {
        throw py::error_already_set();
    }
    return {data, static_cast<std::size_t>(size)};
}

// Python's str() of an object as UTF-8, for the tracing span. A character
// that UTF-8 cannot hold (a lone surrogate) is written as its escape, so
// that a bad `options` text fails where its items would, as a cast error.
std::string strText(const py::handle& object)
{
    const PythonResult text = callPythonOrThrow([&] { return PyObject_Str(object.ptr()); });
    const PythonResult encoded =
        callPythonOrThrow([&] { return PyUnicode_AsEncodedString(text.ptr(), "utf-8", "backslashreplace"); });
    return encoded.handle().cast<std::string>();
}

// A str is taken whole; any other object must iterate over str items, each
// of which becomes one line. Iterating runs the caller's code.
std::string optionsToText(const py::object& options)
{
    if (py::isinstance<py::str>(options)) {
        return options.cast<std::string>();
    }
    std::string text;
    const PythonResult items = callPythonOrThrow([&] { return PyObject_GetIter(options.ptr()); });
    while (const PythonResult item = callPython([&] { return PyIter_Next(items.ptr()); })) {
        if (!py::isinstance<py::str>(item.handle())) {
            throw py::cast_error("Unable to cast Python instance of type " +
                                 strText(reinterpret_cast<PyObject*>(Py_TYPE(item.ptr()))) +
                                 " to C++ type 'std::string'");
        }
        text += item.handle().cast<std::string>();
        text += '\n';
    }
    if (PyErr_Occurred() != nullptr) {
        throw py::error_already_set();
    }
    return text;
}

[[noreturn]] void raise(PyObject* type, const char* text)
{
    // PyErr_SetString would raise `type` without its text when the text
    // finds no memory; that is a MemoryError.
    PyObject* message = PyUnicode_FromString(text);
    if (message == nullptr && PyErr_ExceptionMatches(PyExc_MemoryError)) {
        throw py::error_already_set();
    }
    PyErr_Clear();
    PyErr_SetObject(type, message);
    Py_XDECREF(message);
    throw py::error_already_set();
}

// Turns the failure being handled into the matching Python exception. The
// binding library's own exceptions carry their Python type already.
[[noreturn]] void raiseAsPython()
{
    try {
        throw;
    } catch (const py::error_already_set&) {
        throw;
    } catch (const py::builtin_exception&) {
        throw;
    } catch (const std::bad_alloc& e) {
        raise(PyExc_MemoryError, e.what());
    } catch (const std::invalid_argument& e) {
        raise(PyExc_ValueError, e.what());
    } catch (const std::domain_error& e) {
        raise(PyExc_ValueError, e.what());
    } catch (const std::length_error& e) {
        raise(PyExc_ValueError, e.what());
    } catch (const std::range_error& e) {
        raise(PyExc_ValueError, e.what());
    } catch (const std::out_of_range& e) {
        raise(PyExc_IndexError, e.what());
    } catch (const std::overflow_error& e) {
        raise(PyExc_OverflowError, e.what());
    } catch (const std::exception& e) {
        raise(PyExc_RuntimeError, e.what());
    } catch (...) {
        raise(PyExc_RuntimeError, "Caught an unknown exception!");
    }
}

// The whole call but the translation of its failures.
py::tuple compileConverted(const py::str& code, const py::str& devtype, const py::object& options, uint64_t index,
                           const py::kwargs& kwargs)
{
    // The str() texts are the span's attributes, built only for a span
    // that keeps them, or where str() itself may fail as it always did:
    // an options object that is no str, keyword values that are not plain.
    std::optional<std::string> plainKwargsJson = plainKeywordsJson(kwargs);
    const bool traced = tracing::isTracingEnabled();
    const std::string optionsRepr =
        traced || !PyUnicode_CheckExact(options.ptr()) ? strText(options) : std::string();
    const std::string kwargsRepr = traced || !plainKwargsJson ? strText(kwargs) : std::string();
    const std::string_view codeText = utf8View(code);
    const std::string devtypeText = devtype;
    const auto span = startCompileOrdoSpan(codeText, devtypeText, index, optionsRepr, kwargsRepr);

    const std::string optionsText = optionsToText(options);
    const std::string kwargsJson =
        plainKwargsJson ? std::move(*plainKwargsJson) : keywordsJsonThroughPython(kwargs);

    CompileOrdoResult result;
    InterpreterLock lock;
    // The image is written straight into the bytes object returned.
    py::object image;
    const ImageDestination intoBytes = [&image, &lock](std::size_t size) {
        lock.whileHeld([&image, size] {
            PyObject* bytes = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
            if (bytes == nullptr) {
                PyErr_Clear();
                throw std::bad_alloc();
            }
            image = py::reinterpret_steal<py::object>(bytes);
        });
        return PyBytes_AS_STRING(image.ptr());
    };
    const auto signals = std::make_shared<PendingSignalCheck>();
    try {
        const InterpreterLockReleased released(lock);
        result = compileOrdo(codeText, devtypeText, optionsText, index, kwargsJson, signals, intoBytes);
    } catch (...) {
        // A compile stopped by a signal may fail for that reason alone.
        if (!signals->raised()) {
            throw;
        }
    }
    if (signals->raised()) {
        signals->rethrow();
    }
    return py::make_tuple(std::move(image), extraDict(result.report, result.maxElfSize));
}

}  // namespace

void prepareThreadForCompile()
{
    // Reading the thread's state makes the module's thread-local block.
    if (ThreadState::existing() != nullptr) {
        return;
    }
    try {
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        // The runtime's exception state of this thread now exists.
    }
    libelf::prepareThread();
    ThreadState::forThread();
}

py::tuple compileOrdoPy(const py::str& code, const py::str& devtype, const py::object& options, CoreIndex index,
                        const py::kwargs& kwargs)
{
    try {
        prepareThreadForCompile();
        // Each call into the caller's Python code parks an ending thread
        // where the code returns (PythonCall.hpp); this catch is the net for
        // any other way the interpreter may end the thread in the call.
        py::tuple result;
        InterpreterLock::parkingIfEnded(
            [&] { result = compileConverted(code, devtype, options, index.value, kwargs); });
        return result;
    } catch (...) {
        raiseAsPython();
    }
}

void defineCompileOrdo(py::module_& module, const char* name)
{
    module.def(name, &compileOrdoPy,
               R"(Compiles Ordo sequencer code into an ELF image for one AWG core.

The compilation is purely static: it needs no connection to an instrument
server. Added in release 1.0.0.

Args:
    code: the Ordo program text.
    devtype: the target device type, for example "VESKA8" or "LUNDEC".
    options: the device's installed options, as a list of names or as one
        newline-separated text of them, as the device's options node
        reports them.
    index: the index of the AWG core.
    **kwargs: keyword settings:
        samplerate: the sequencer's sample rate in Hz (a float); mandatory
            for and only used on VESKA; it should match the device's sample
            clock setting.
        sequencer: "qa", "sg" or "auto"; mandatory for LUNDEC.
        wavepath: the folder of wave files; defaults to the folder the
            suite's own tools use.
        waveforms: wave files separated by ";"; default none; None takes
            every file of the wave folder.
        filename: the file name embedded in the image.

Returns:
    A tuple of the ELF image (bytes) and a dictionary with the compiler's
    output: "messages" (the report text) and "maxelfsize" (the largest
    image the target accepts).)",
               py::arg("code"), py::arg("devtype"), py::arg("options") = py::str(""), py::arg("index") = 0);
}

}  // namespace velora
