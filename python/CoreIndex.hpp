#pragma once

#include "InterpreterLock.hpp"

#include <pybind11/pybind11.h>

#include <cstdint>

namespace velora {

// The `index` argument of compile_ordo: an unsigned 64-bit integer, read as
// the binding library reads one.
struct CoreIndex {
    uint64_t value = 0;
};

}  // namespace velora

namespace pybind11::detail {

// Reading an integer may run the argument's own `__index__` or `__int__`,
// Python code in which the interpreter may end this thread. The binding
// library's reading holds no reference across that code, so the thread is
// parked right there (see PythonCall.hpp), before the argument list it is
// reading for the call drops any.
template <>
struct type_caster<velora::CoreIndex> {
    PYBIND11_TYPE_CASTER(velora::CoreIndex, const_name("int"));

    bool load(handle source, bool convert)
    {
        bool loaded = false;
        velora::InterpreterLock::parkingIfEnded([&] {
            type_caster<uint64_t> number;
            loaded = number.load(source, convert);
            if (loaded) {
                value.value = static_cast<uint64_t>(number);
            }
        });
        return loaded;
    }

    static handle cast(velora::CoreIndex index, return_value_policy policy, handle parent)
    {
        return type_caster<uint64_t>::cast(index.value, policy, parent);
    }
};

}  // namespace pybind11::detail
