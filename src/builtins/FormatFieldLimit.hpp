#pragma once

#include <cstdint>
#include <string_view>

namespace velora {

// The largest width, precision, tabulation column or argument number that a
// message format string of error() and info() may give. The text is a line
// of the listing: wider fields only bloat it, and unchecked numbers let a
// one-line program build a string of gigabytes (or, past the int range,
// wrap to another number inside Boost.Format).
constexpr int64_t kMaxFormatField = 1024;

// Whether every number inside the string's directives is at most
// kMaxFormatField. Literal text and "%%" are not looked at.
bool formatFieldsWithinLimit(std::string_view format);

}  // namespace velora
