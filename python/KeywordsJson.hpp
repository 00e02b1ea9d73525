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

// json.dumps of the keyword arguments, with its result or its exception.
std::string keywordsJsonThroughPython(const pybind11::kwargs& kwargs);

// The compile's extra output as a dict: {"messages": report, "maxelfsize":
// limit}, as json.loads would read it from the compile's JSON text.
pybind11::dict extraDict(const std::string& report, uint64_t maxElfSize);

}  // namespace velora
