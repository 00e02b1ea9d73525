#pragma once

#include "CoreIndex.hpp"

#include <pybind11/pybind11.h>

namespace velora {

// The body of compile_ordo: Python arguments to texts, a tracing span, the
// keyword arguments as JSON (KeywordsJson.hpp), the compile with
// the interpreter lock released, and the result back as (bytes, dict).
// Failures leave as Python exceptions.
pybind11::tuple compileOrdoPy(const pybind11::str& code, const pybind11::str& devtype, const pybind11::object& options,
                              CoreIndex index, const pybind11::kwargs& kwargs);

// The thread-local storage of a module loaded at run time (this one's,
// libelf's, and the C++ runtime's exception state, which the first throw
// needs) is made on a thread's first use of it, and the C library ends the
// process when it cannot be: a compile that runs out of memory would take
// the interpreter down instead of raising MemoryError. Each thread makes
// them all, and its compile state (support/ThreadState.hpp), before
// anything else: at import for the importing thread, and at the start of
// its first compile for any other.
void prepareThreadForCompile();

// Binds compile_ordo on the module under `name`.
void defineCompileOrdo(pybind11::module_& module, const char* name);

}  // namespace velora
