#pragma once

#include "frontend/Value.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace velora {

// Keys of generator calls (function name and argument values) for the reuse
// look-up. Reals compare equal within DBL_EPSILON, so a real is keyed by a
// narrow class of values rather than by its bits; a value close to the edge
// of its class may equal values of the neighbouring class, which the
// look-up keys of a call include.

// The key under which a wave made by this call is stored.
std::size_t hashGeneratorCall(const std::string& funcName, const std::vector<Value>& arguments);

// Every key under which a wave equal to this call can be stored, the call's
// own key among them. False, with `keys` unspecified, when there would be
// more than `limit`: the caller then looks at every wave.
bool generatorCallLookupKeys(const std::string& funcName, const std::vector<Value>& arguments,
                             std::vector<std::size_t>& keys, std::size_t limit);

// Both calls have the same number of arguments and they are pairwise equal.
bool sameArguments(const std::vector<Value>& stored, const std::vector<Value>& arguments);

}  // namespace velora
