#pragma once

#include "asm/Assembler.hpp"

#include <string>
#include <vector>

namespace velora {

// The listing of a compiled program, as the ".asm" section holds it: labels
// padded to 8 columns at the start of the line of the next command, other
// commands indented by 8 columns, one per line, with their comments. Empty
// commands are left out; a program ending in a label ends without a line end.
std::string makeListingText(const std::vector<Assembler>& commands);

}  // namespace velora
