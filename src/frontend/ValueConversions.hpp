#pragma once

#include "frontend/Value.hpp"

#include <cstdint>
#include <optional>

namespace velora {

// Value::toInt and Value::toDouble for a check that names its own message
// for a value that does not convert: nothing when the value is a text that
// is no number, lies beyond the target's range, or is no value at all.
std::optional<int32_t> convertedInt(const Value& value);
std::optional<double> convertedDouble(const Value& value);

}  // namespace velora
