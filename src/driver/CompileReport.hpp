#pragma once

#include "codegen/CompilerMessage.hpp"

#include <string>
#include <vector>

namespace velora {

// One line per message: "Compiler Error", "Warning" or "Info", then
// " (line: N): " for a positive line or ": " otherwise, then the text;
// followed by the assembler's own error lines.
std::string formatCompileReport(const std::vector<CompilerMessage>& messages, const std::string& assemblerErrors);

}  // namespace velora
