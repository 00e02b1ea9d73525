// Feeds arbitrary text to the reader of the program list's text form, then
// writes the rebuilt list and reads it once more: the written text must read
// back into as many entries. (Comments are not compared: each pass keeps the
// blank after "//".) Reading must end in a list or an exception of a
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
    std::size_t entries = 0;
    try {
        const std::vector<velora::Asm> first = reread(text);
        entries = first.size();
        written = velora::asmListToText(first);
    } catch (const std::exception&) {
        return 0;
    } catch (...) {
        std::abort();
    }
    try {
        if (reread(written).size() != entries) {
            std::abort();
        }
    } catch (...) {
        // The list's own text must read back.
        std::abort();
    }
    return 0;
}
