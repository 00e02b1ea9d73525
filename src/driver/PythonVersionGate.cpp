/*
 * Checks the interpreter's version text against the version a module was built for, and builds the
 * import error text when they do not fit.
 */
#include "driver/PythonVersionGate.hpp"

#include <cctype>

namespace velora {

std::optional<std::string> pythonVersionMismatch(const std::string& builtFor, const std::string& interpreterVersion)
{
    const bool prefixMatches = interpreterVersion.compare(0, builtFor.size(), builtFor) == 0;
    // With builtFor '3.10', both '3.10.4' and '3.10' pass. '3.100' fails on the digit that
    // follows, and '3.9.1' fails the prefix test.
    const bool digitFollows = interpreterVersion.size() > builtFor.size() &&
                              std::isdigit(static_cast<unsigned char>(interpreterVersion[builtFor.size()])) != 0;
    if (prefixMatches && !digitFollows) {
        return std::nullopt;
    }
    return "Python version mismatch: module was compiled for Python " + builtFor +
           ", but the interpreter version is incompatible: " + interpreterVersion + ".";
}

}  // namespace velora
