#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace velora {

// The keyword arguments as the JSON object text that the compile reads. The
// settings are plain values (texts, numbers, None, booleans), which are
// written directly, so that the text parses to what Python's json.dumps
// would have given; anything else (other types, subclasses, non-finite
// floats, integers beyond 64 bits, texts UTF-8 cannot hold) goes through
// json.dumps itself, with its result or its exception.
std::string keywordsJson(const pybind11::kwargs& kwargs);

// The compile's extra output as a dict: {"messages": report, "maxelfsize":
// limit}, as json.loads would read it from the compile's JSON text.
pybind11::dict extraDict(const std::string& report, uint64_t maxElfSize);

}  // namespace velora
