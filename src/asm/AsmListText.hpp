#pragma once

#include "asm/Asm.hpp"
#include "frontend/AsmRegister.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace velora {

// The text form of the program list: one assembler line per entry, with each
// placeholder's graph node as compact JSON after "placeholder # ". Instructions
// that are kept out of optimisation carry " #disableOpt" after their operands,
// ahead of a comment; empty entries without a node and nothing else are left
// out.
//
// Entry identities in the JSON are the entries' positions among the written
// numbered lines, so that after the identity counter is reset to 0 and the
// text is read back, every node names its rebuilt entry.
std::string asmListToText(const std::vector<Asm>& program);

// Rebuilds a program list, its graph nodes and their links. Every entry's
// line becomes its 0-based position in the new list. Syntax errors throw the
// assembler's exception; malformed node JSON throws the JSON library's error;
// nodes whose next, branch or loop links lead back to themselves throw
// std::invalid_argument.
std::vector<Asm> asmListFromText(const std::string& text);

// The debug listing: source line and entry identity, then the assembler text.
void printAsmList(const std::vector<Asm>& program, std::ostream& out);

// One entry from the parts of a statement read back from text; registers are
// placed by the command word's register layout, numbers kept as signed values.
Asm makeAsmFromParts(uint32_t command, const std::vector<int32_t>& leadingNumbers,
                     const std::vector<AsmRegister>& registers,
                     const std::vector<int32_t>& trailingNumbers, const std::string& label,
                     int line);

}  // namespace velora
