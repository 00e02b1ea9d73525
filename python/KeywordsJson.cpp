#include "KeywordsJson.hpp"

#include "PythonCall.hpp"

#include "driver/CompileOrdo.hpp"

#include <pybind11/pybind11.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

namespace py = pybind11;

namespace velora {

namespace {

std::optional<std::string_view> utf8Of(PyObject* text)
{
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (data == nullptr) {
        PyErr_Clear();
        return std::nullopt;
    }
    return std::string_view(data, static_cast<std::size_t>(size));
}

// A JSON string of the UTF-8 text: the parser reads raw UTF-8 as json.dumps'
// \u escapes read, so only quotes, backslashes and control bytes need one.
void appendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Appends the JSON of a plain value; false for anything json.dumps has to
// handle itself.
bool appendPlainValue(std::string& out, PyObject* value)
{
    if (value == Py_None) {
        out += "null";
    } else if (value == Py_True) {
        out += "true";
    } else if (value == Py_False) {
        out += "false";
    } else if (PyUnicode_CheckExact(value)) {
        const auto text = utf8Of(value);
        if (!text) {
            return false;
        }
        appendJsonString(out, *text);
    } else if (PyLong_CheckExact(value)) {
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
        if (overflow != 0 || (number == -1 && PyErr_Occurred() != nullptr)) {
            PyErr_Clear();
            return false;
        }
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out.append(digits, end);
    } else if (PyFloat_CheckExact(value)) {
        const double number = PyFloat_AS_DOUBLE(value);
        if (!std::isfinite(number)) {
            return false;
        }
        // Python's own float text, as json.dumps writes it: a whole number
        // keeps its ".0" and so stays a float for the parser.
        const std::unique_ptr<char, void (*)(void*)> text(
            PyOS_double_to_string(number, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr), PyMem_Free);
        if (!text) {
            PyErr_Clear();
            return false;
        }
        out += text.get();
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> plainKeywordsJson(const py::kwargs& kwargs)
{
    std::string json = "{";
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t position = 0;
    while (PyDict_Next(kwargs.ptr(), &position, &key, &value)) {
        if (!PyUnicode_CheckExact(key)) {
            return std::nullopt;
        }
        const auto name = utf8Of(key);
        if (!name) {
            return std::nullopt;
        }
        if (json.size() > 1) {
            json += ',';
        }
        appendJsonString(json, *name);
        json += ':';
        if (!appendPlainValue(json, value)) {
            return std::nullopt;
        }
    }
    json += '}';
    return json;
}

namespace {

// json.<name>(argument): the module's import and the call run Python code
// (the mapping methods, conversions and representations of the caller's
// values among them).
PythonResult callJson(const char* name, PyObject* argument)
{
    const PythonResult json = callPythonOrThrow([] { return PyImport_ImportModule("json"); });
    const PythonResult function = callPythonOrThrow([&] { return PyObject_GetAttrString(json.ptr(), name); });
    return callPythonOrThrow([&] { return PyObject_CallOneArg(function.ptr(), argument); });
}

}  // namespace

std::string keywordsJsonThroughPython(const py::kwargs& kwargs)
{
    return callJson("dumps", kwargs.ptr()).handle().cast<std::string>();
}

py::dict extraDict(const std::string& report, uint64_t maxElfSize)
{
    PyObject* messages = PyUnicode_DecodeUTF8(report.data(), static_cast<Py_ssize_t>(report.size()), nullptr);
    if (messages == nullptr) {
        // A report that is no UTF-8 fails as reading its JSON text does.
        PyErr_Clear();
        const py::str text(makeExtraJson(report, maxElfSize));
        return py::reinterpret_borrow<py::dict>(callJson("loads", text.ptr()).handle());
    }
    py::dict extra;
    extra["messages"] = py::reinterpret_steal<py::str>(messages);
    extra["maxelfsize"] = py::int_(maxElfSize);
    return extra;
}

}  // namespace velora
