#pragma once

// The few shapes of node path that node writes recognise. Paths are user
// text of any length, so these are single forward scans: a general regular
// expression engine would recurse once per character and could exhaust the
// stack on a long path.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velora {

// "/<digits>/<rest>": a path addressed to one device of a group. rest has at
// least two characters of letters, digits, '_' and '/', the last not a '/'.
struct DevicePrefixedPath {
    std::string_view device;
    std::string_view rest;
};
std::optional<DevicePrefixedPath> matchDevicePrefix(std::string_view path);

// "<head>/<digits>/<anything but line breaks>", head compared without regard
// to case: the digits.
std::optional<std::string_view> matchNumberedNode(std::string_view path, std::string_view head);

// "sines/<digits>/oscselect", without regard to case.
bool isSineOscSelect(std::string_view path);

// The digits as an unsigned number; std::out_of_range beyond 32 bits.
std::uint32_t parsePathNumber(std::string_view digits);

}  // namespace velora
