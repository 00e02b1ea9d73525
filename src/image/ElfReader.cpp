/*
 * Reads a 32-bit little-endian ELF image held whole in memory. The constructor checks the
 * identification bytes, the class and the encoding, then libelf parses the buffer into copied
 * header fields and segment and section records. checkFormat keeps pointers to the .text section
 * and to each section whose name starts with .wf, and getSection finds a section by name. Section
 * data and these pointers refer to storage the reader owns.
 */
#include "image/ElfReader.hpp"

#include "support/InputFile.hpp"

#include <gelf.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace velora {

namespace {

constexpr char kMagic[4] = {0x7F, 'E', 'L', 'F'};

// A file that cannot be read yields an empty buffer, which the constructor then refuses as not
// ELF.
std::vector<char> readWholeFile(const std::string& path)
{
    std::ifstream in = openInputFile(path, std::ios::binary);
    std::vector<char> bytes;
    if (in.good()) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

}  // namespace

bool isElfFile(const std::string& path)
{
    // Reads only the four identification bytes; a file that cannot be opened, or is shorter than
    // four bytes, is not ELF.
    std::ifstream in = openInputFile(path, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    char head[4] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::equal(head, head + 4, kMagic);
}

// A file without the magic is not read beyond it.
ElfReader::ElfReader(const std::string& path)
    : ElfReader(isElfFile(path) ? readWholeFile(path) : std::vector<char>(), path)
{
}

ElfReader::ElfReader(std::vector<char> bytes, const std::string& name) : file_(std::move(bytes))
{
    // A path that failed isElfFile arrives here with an empty buffer and is refused by the size
    // test.
    if (file_.size() < sizeof kMagic || !std::equal(kMagic, kMagic + sizeof kMagic, file_.begin())) {
        throw ElfException("'" + name + "' is not a valid ELF file");
    }
    // A file holding only the magic keeps the initial class and encoding values, which checkFormat
    // then judges.
    if (file_.size() > EI_DATA) {
        header_.fileClass = static_cast<uint8_t>(file_[EI_CLASS]);
        header_.encoding = static_cast<uint8_t>(file_[EI_DATA]);
    }
    checkFormat();
}

void ElfReader::checkFormat()
{
    // Only 32-bit files in little-endian encoding are read, and this is checked before libelf sees
    // the buffer.
    if (header_.fileClass != ELFCLASS32 || header_.encoding != ELFDATA2LSB) {
        throw ElfException("Unsupported binary file format\n");
    }
    loadTables();
    // Reset first, so that a file without .text leaves a null pointer. When several sections are
    // named .text, the last one wins.
    codeSection_ = nullptr;
    waveSections_.clear();
    for (const ElfSection& section : sections_) {
        if (section.name == ".text") {
            codeSection_ = &section;
        }
        if (section.name.starts_with(".wf")) {
            waveSections_.push_back(&section);
        }
    }
}

// A file that is damaged past its identification keeps what libelf could
// read of it; the caller then finds sections missing. Every libelf call goes
// through libelf::checked: libelf failing for lack of memory is no damage.
void ElfReader::loadTables()
{
    sections_.clear();
    segments_.clear();
    // elf_ is kept across calls, so libelf parses the buffer only once. If libelf is not ready,
    // elf_ stays empty and so do both tables.
    if (!elf_ && libelf::ready()) {
        elf_.reset(libelf::checked([&] { return elf_memory(file_.data(), file_.size()); }));
    }
    // Any other kind of file leaves both tables empty.
    if (!elf_ || libelf::checked([&] { return elf_kind(elf_.get()); }) != ELF_K_ELF) {
        return;
    }
    // The gelf accessors copy each header out of the file image, which a
    // damaged file may leave misaligned.
    GElf_Ehdr ehdr;
    if (libelf::checked([&] { return gelf_getehdr(elf_.get(), &ehdr); }) == nullptr) {
        return;
    }
    header_.osAbi = ehdr.e_ident[EI_OSABI];
    header_.type = ehdr.e_type;
    header_.machine = ehdr.e_machine;
    header_.entry = ehdr.e_entry;

    std::size_t phnum = 0;
    // When the segment count cannot be read, the segments are skipped but the sections are still
    // read.
    if (libelf::checked([&] { return elf_getphdrnum(elf_.get(), &phnum); }) == 0) {
        for (std::size_t i = 0; i < phnum; ++i) {
            GElf_Phdr p;
            if (libelf::checked([&] { return gelf_getphdr(elf_.get(), static_cast<int>(i), &p); }) == nullptr) {
                // The first unreadable program header ends the list, and the headers before it are
                // kept.
                break;
            }
            segments_.push_back({p.p_type, p.p_flags, p.p_offset, p.p_vaddr, p.p_paddr, p.p_filesz, p.p_memsz,
                                 p.p_align});
        }
    }

    std::size_t shnum = 0;
    std::size_t nameIndex = 0;
    // Without the section count or the index of the name table, no section is read.
    if (libelf::checked([&] { return elf_getshdrnum(elf_.get(), &shnum); }) != 0 ||
        libelf::checked([&] { return elf_getshdrstrndx(elf_.get(), &nameIndex); }) != 0) {
        return;
    }
    sections_.reserve(shnum);
    for (std::size_t i = 0; i < shnum; ++i) {
        Elf_Scn* scn = libelf::checked([&] { return elf_getscn(elf_.get(), i); });
        GElf_Shdr shdr;
        if (scn == nullptr || libelf::checked([&] { return gelf_getshdr(scn, &shdr); }) == nullptr) {
            break;
        }
        ElfSection section;
        const char* name = libelf::checked([&] { return elf_strptr(elf_.get(), nameIndex, shdr.sh_name); });
        // A name that cannot be read becomes empty, so no lookup by a non-empty name finds that
        // section.
        section.name = name != nullptr ? name : "";
        section.type = shdr.sh_type;
        section.flags = static_cast<uint32_t>(shdr.sh_flags);
        section.address = shdr.sh_addr;
        section.offset = shdr.sh_offset;
        section.size = shdr.sh_size;
        section.alignment = shdr.sh_addralign;
        // Index 0 is the null section and SHT_NOBITS sections take no bytes in the file, so
        // neither gets data.
        if (shdr.sh_type != SHT_NOBITS && i != 0) {
            const Elf_Data* data = libelf::checked([&] { return elf_rawdata(scn, nullptr); });
            if (data != nullptr && data->d_buf != nullptr) {
                section.data_ = static_cast<const char*>(data->d_buf);
                section.dataSize_ = data->d_size;
            }
        }
        sections_.push_back(std::move(section));
    }
}

const ElfSection& ElfReader::getSection(const std::string& name) const
{
    for (const ElfSection& section : sections_) {
        if (section.name == name) {
            return section;
        }
    }
    // A missing section throws rather than returning an empty record, so callers need no null
    // check.
    throw ElfException("section '" + name + "' not found");
}

}  // namespace velora
