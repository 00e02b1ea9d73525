#include "KeywordsJson.hpp"

#include "PythonCall.hpp"

#include "driver/CompileOrdo.hpp"

#include <pybind11/pybind11.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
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

// JSONEncoder.default of Python's json module: a value the encoder cannot
// write is a TypeError that names its class. Plain C API, with nothing that
// drops a reference as it unwinds: a thread the interpreter ends in the
// caller's code that the attribute reads may run unwinds through this frame
// (PythonCall.hpp).
PyObject* notSerializable(PyObject* /*self*/, PyObject* value)
{
    PyObject* type = PyObject_GetAttrString(value, "__class__");
    if (type == nullptr) {
        return nullptr;
    }
    PyObject* name = PyObject_GetAttrString(type, "__name__");
    Py_DECREF(type);
    if (name == nullptr) {
        return nullptr;
    }
    // As an f-string formats the name.
    PyObject* nameText = PyObject_Format(name, nullptr);
    Py_DECREF(name);
    if (nameText == nullptr) {
        return nullptr;
    }
    PyObject* message = PyUnicode_FromFormat("Object of type %U is not JSON serializable", nameText);
    Py_DECREF(nameText);
    if (message != nullptr) {
        PyErr_SetObject(PyExc_TypeError, message);
        Py_DECREF(message);
    }
    return nullptr;
}

PyMethodDef notSerializableDefinition{"default", notSerializable, METH_O, nullptr};

// What json.dumps builds its encoder from, with its default settings: the C
// encoder, its ASCII string writer, JSONEncoder.default and the separators.
// Taken at the module's import and never released: a compile imports no
// module (see prepareKeywordsJson), and the objects outlive the interpreter
// for a thread still inside an encode when it ends.
struct JsonEncoderParts {
    PyObject* makeEncoder;
    PyObject* writeString;
    PyObject* notSerializable;
    PyObject* keySeparator;
    PyObject* itemSeparator;
    PyObject* noText;
};

const JsonEncoderParts* encoderParts = nullptr;

}  // namespace

void prepareKeywordsJson()
{
    if (encoderParts != nullptr) {
        return;
    }
    const py::module_ accelerator = py::module_::import("_json");
    py::object makeEncoder = accelerator.attr("make_encoder");
    py::object writeString = accelerator.attr("encode_basestring_ascii");
    auto notSerializableFunction =
        py::reinterpret_steal<py::object>(PyCFunction_New(&notSerializableDefinition, nullptr));
    if (!notSerializableFunction) {
        throw py::error_already_set();
    }
    encoderParts = new JsonEncoderParts{makeEncoder.release().ptr(),
                                        writeString.release().ptr(),
                                        notSerializableFunction.release().ptr(),
                                        py::str(": ").release().ptr(),
                                        py::str(", ").release().ptr(),
                                        py::str("").release().ptr()};
}

std::string keywordsJsonThroughPython(const py::kwargs& kwargs)
{
    const JsonEncoderParts& parts = *encoderParts;
    // A new encoder for each text, as json.dumps makes: the markers of
    // the containers being written are its own, and a failed encode may
    // leave some behind.
    const PythonResult markers = callPythonOrThrow([] { return PyDict_New(); });
    const PythonResult encoder = callPythonOrThrow([&] {
        return PyObject_CallFunctionObjArgs(parts.makeEncoder, markers.ptr(), parts.notSerializable,
                                            parts.writeString, Py_None, parts.keySeparator, parts.itemSeparator,
                                            Py_False, Py_False, Py_True, nullptr);
    });
    // The encoder runs the caller's code: mapping methods, conversions.
    const PythonResult chunks =
        callPythonOrThrow([&] { return PyObject_CallFunction(encoder.ptr(), "On", kwargs.ptr(), Py_ssize_t{0}); });
    const PythonResult text = callPythonOrThrow([&] { return PyUnicode_Join(parts.noText, chunks.ptr()); });
    return text.handle().cast<std::string>();
}

py::dict extraDict(const std::string& report, uint64_t maxElfSize)
{
    PyObject* messages = PyUnicode_DecodeUTF8(report.data(), static_cast<Py_ssize_t>(report.size()), nullptr);
    if (messages == nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_UnicodeDecodeError)) {
            // No memory for the text.
            throw py::error_already_set();
        }
        // A report that is no UTF-8 fails as reading its JSON text does:
        // the text holds the report's bytes as they are, so it is no UTF-8
        // either, and making it a str raises.
        PyErr_Clear();
        const py::str text(makeExtraJson(report, maxElfSize));
        throw std::runtime_error("Internal compiler error: a report that is no UTF-8 has a JSON text that is");
    }
    py::dict extra;
    extra["messages"] = py::reinterpret_steal<py::str>(messages);
    extra["maxelfsize"] = py::int_(maxElfSize);
    return extra;
}

}  // namespace velora
