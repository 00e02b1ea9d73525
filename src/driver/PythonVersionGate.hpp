#pragma once

#include <optional>
#include <string>

namespace velora {

// The ImportError text when the interpreter cannot load a module built for
// `builtFor` ("major.minor"): its version text must start with `builtFor`
// and must not go on with a digit (3.10 is not 3.100). Nothing when it fits.
std::optional<std::string> pythonVersionMismatch(const std::string& builtFor, const std::string& interpreterVersion);

}  // namespace velora
