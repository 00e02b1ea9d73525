#pragma once

#include <string>

namespace velora {

// Writes the text to the file, replacing it. A file that cannot be opened,
// written or closed throws VLAWGCompilerException (msg::kCannotWriteFile).
void writeFile(const std::string& path, const std::string& text);

}  // namespace velora
