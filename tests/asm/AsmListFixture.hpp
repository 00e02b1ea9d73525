#pragma once

// Small helpers that let the builder and optimiser tests state programs as a
// few lines of assembler text.

#include "asm/Asm.hpp"
#include "asm/AsmListText.hpp"

#include <string>
#include <vector>

namespace velora::fixture {

// The entries that produce a line, each as its assembler text without the
// leading tab, one per line; comment entries as "//" and their text, other
// comments left out. Empty entries are left out. Takes a program list or a
// result's records.
template <typename Records>
std::string listing(const Records& program)
{
    std::string text;
    for (const Asm& entry : program) {
        if (entry.command.command == Assembler::eEMPTY) {
            continue;
        }
        std::string line = entry.command.command == Assembler::eCOMMENT
                               ? "//" + entry.command.comment.str()
                               : entry.command.toString(false);
        if (!line.empty() && line.front() == '\t') {
            line.erase(0, 1);
        }
        text += line;
        text += '\n';
    }
    return text;
}

inline std::string listing(const Asm& entry)
{
    return listing(std::vector<Asm>{entry});
}

// A program read from assembler text, with entry identities starting at 0.
inline std::vector<Asm> program(const std::string& text)
{
    Asm::resetIdCounter(0);
    return asmListFromText(text);
}

}  // namespace velora::fixture
