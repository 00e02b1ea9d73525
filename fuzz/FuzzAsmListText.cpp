// Feeds arbitrary text to the reader of the program list's text form, then
// writes the rebuilt list and reads it once more: the written text must read
// back into the same entries, each with its command, its optimisation flag and
// its node or none. (Comments are not compared: each pass keeps the blank
// after "//".) Reading must end in a list or an exception of a
// standard type (the assembler's, or the JSON library's for a node);
// anything else is a finding.

#include "asm/Asm.hpp"
#include "asm/AsmListText.hpp"
#include "asm/Node.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

// What must come back of each entry.
struct EntryShape {
    uint32_t command;
    bool disableOpt;
    bool hasNode;
    friend bool operator==(const EntryShape&, const EntryShape&) = default;
};

std::vector<EntryShape> shapes(const std::vector<velora::Asm>& program)
{
    std::vector<EntryShape> out;
    for (const velora::Asm& entry : program) {
        out.push_back({entry.command.command, entry.disableOpt, entry.node != nullptr});
    }
    return out;
}

// What the compile pipeline does before it reads the list back.
std::vector<velora::Asm> reread(const std::string& text)
{
    velora::Asm::resetIdCounter(0);
    velora::Node::resetIdCounter(0);
    return velora::asmListFromText(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string written;
    std::vector<EntryShape> entries;
    try {
        const std::vector<velora::Asm> first = reread(text);
        entries = shapes(first);
        written = velora::asmListToText(first);
    } catch (const std::exception&) {
        return 0;
    } catch (...) {
        std::abort();
    }
    try {
        if (shapes(reread(written)) != entries) {
            std::abort();
        }
    } catch (...) {
        // The list's own text must read back.
        std::abort();
    }
    return 0;
}
