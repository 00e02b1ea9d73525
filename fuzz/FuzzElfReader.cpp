// Feeds arbitrary bytes to the ELF reader as an image, as the compiler's own
// tools read back images and cache files, and touches every section's bytes.
// Reading must end in the tables or an ElfException; anything else is a
// finding.

#include "image/ElfReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        velora::ElfReader reader(std::vector<char>(data, data + size), "fuzz.elf");
        reader.checkFormat();
        unsigned sum = 0;
        for (const velora::ElfSection& section : reader.sections()) {
            for (const char byte : section.bytes()) {
                sum += static_cast<unsigned char>(byte);
            }
            if (!section.name.empty()) {
                (void)reader.getSection(section.name);
            }
        }
        for (const velora::ElfSection* wave : reader.waveSections()) {
            sum += static_cast<unsigned>(wave->bytes().size());
        }
        if (const velora::ElfSection* code = reader.codeSection()) {
            sum += static_cast<unsigned>(code->bytes().size());
        }
        // Keeps the reads from being optimised away.
        if (sum == 0xFFFFFFFFu) {
            std::abort();
        }
    } catch (const velora::ElfException&) {
        // Not an image of this system.
    }
    return 0;
}
