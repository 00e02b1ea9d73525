#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

namespace velora {

// The keyword arguments as the JSON object text that the compile reads,
// when they are plain values (texts, numbers, None, booleans), written
// directly so that the text parses to what Python's json.dumps would have
// given; nothing for anything else (other types, subclasses, non-finite
// floats, integers beyond 64 bits, texts UTF-8 cannot hold), which
// keywordsJsonThroughPython handles.
std::optional<std::string> plainKeywordsJson(const pybind11::kwargs& kwargs);

// Takes what keywordsJsonThroughPython writes with, at the module's import.
// A compile imports no module: a daemon thread inside an import as the
// interpreter ends may take the interpreter's import lock after the ending
// thread freed it, which corrupts the heap (docs/architecture.md).
void prepareKeywordsJson();

// The keyword arguments as json.dumps writes them, with its result or its
// exception: the same C encoder with the same settings, and the same error
// for a value it cannot write.
std::string keywordsJsonThroughPython(const pybind11::kwargs& kwargs);

// The compile's extra output as a dict: {"messages": report, "maxelfsize":
// limit}, as json.loads would read it from the compile's JSON text.
pybind11::dict extraDict(const std::string& report, uint64_t maxElfSize);

}  // namespace velora
