#pragma once

#include "frontend/Value.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace velora {

// A hash of a generator call (function name and argument values) that agrees
// with Value equality: calls that compare equal always hash alike, so a hash
// bucket holds every wave that a call could reuse.
std::size_t hashGeneratorCall(const std::string& funcName, const std::vector<Value>& arguments);

// Both calls have the same number of arguments and they are pairwise equal.
bool sameArguments(const std::vector<Value>& stored, const std::vector<Value>& arguments);

}  // namespace velora
