#pragma once

#include "image/ElfException.hpp"
#include "image/LibElf.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

// One section of a loaded image.
struct ElfSection {
    std::string name;
    uint32_t type = 0;
    uint32_t flags = 0;
    uint64_t address = 0;
    uint64_t offset = 0;
    uint64_t size = 0;  // as the section header states it
    uint64_t alignment = 0;

    // The section's bytes in the file: empty for NOBITS sections and for
    // sections that lie (partly) outside a damaged file.
    std::string_view bytes() const noexcept { return {data_, dataSize_}; }

private:
    friend class ElfReader;
    const char* data_ = nullptr;
    std::size_t dataSize_ = 0;
};

// One program header of a loaded image.
struct ElfSegment {
    uint32_t type = 0;
    uint32_t flags = 0;
    uint64_t offset = 0;
    uint64_t virtualAddress = 0;
    uint64_t physicalAddress = 0;
    uint64_t fileSize = 0;
    uint64_t memorySize = 0;
    uint64_t alignment = 0;
};

struct ElfHeader {
    uint8_t fileClass = 0;
    uint8_t encoding = 0;
    uint8_t osAbi = 0;
    uint16_t type = 0;
    uint16_t machine = 0;
    uint64_t entry = 0;
};

// True when the file can be opened and begins with the ELF magic.
bool isElfFile(const std::string& path);

// Reads a 32-bit little-endian ELF file (the images and cache files this
// system writes) and hands out its sections by name. Throws ElfException for
// files that are not ELF, or not of that class and byte order.
class ElfReader {
public:
    explicit ElfReader(const std::string& path);
    // The image in `bytes`, read by the caller; `name` is for messages.
    ElfReader(std::vector<char> bytes, const std::string& name);
    ElfReader(const ElfReader&) = delete;
    ElfReader& operator=(const ElfReader&) = delete;

    // The first section named exactly `name`.
    const ElfSection& getSection(const std::string& name) const;

    // ".text", the last one when there are several; null when there is none.
    const ElfSection* codeSection() const noexcept { return codeSection_; }
    // Every section whose name begins with ".wf", in section order.
    const std::vector<const ElfSection*>& waveSections() const noexcept { return waveSections_; }

    // All sections in index order, the null section 0 included.
    const std::vector<ElfSection>& sections() const noexcept { return sections_; }
    const std::vector<ElfSegment>& segments() const noexcept { return segments_; }
    const ElfHeader& header() const noexcept { return header_; }

    // Refuses anything but ELFCLASS32 and ELFDATA2LSB, then loads the tables
    // and finds the code and wave sections.
    void checkFormat();

private:
    void loadTables();

    std::vector<char> file_;  // libelf reads from this buffer; it must outlive elf_
    libelf::ElfHandle elf_;
    ElfHeader header_;
    std::vector<ElfSection> sections_;
    std::vector<ElfSegment> segments_;
    const ElfSection* codeSection_ = nullptr;
    std::vector<const ElfSection*> waveSections_;
};

}  // namespace velora
