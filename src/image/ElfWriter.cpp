/*
 * Collects the caller's sections and segments and turns them into a 32-bit little-endian ELF image
 * with libelf. The add methods only record Section and Segment entries, holding or borrowing their
 * bytes. Saving builds an Image, which creates the libelf descriptor from those entries and lets
 * elf_update(ELF_C_NULL) choose the file offsets. It then fills in program headers and section
 * addresses from that layout. writeFile has libelf write the result to a real file. The other
 * write forms lay out against a shared memfd, translate the headers themselves and emit the file
 * as offset-ordered pieces with runs of zeros between them.
 */
#include "image/ElfWriter.hpp"

#include "image/LibElf.hpp"
#include "image/RawWave.hpp"
#include "image/WaveformIR.hpp"
#include "support/CancelScope.hpp"
#include "support/FileDescriptor.hpp"

#include <gelf.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>

namespace velora {

// Section contents and code words are handed to the file as they lie in
// memory, which is the image's byte order only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "ElfWriter assumes a little-endian host");

namespace {

// The .text section and its R+X segment both use this alignment.
constexpr uint32_t kCodeAlignment = 64;
constexpr uint32_t kMetadataAlignment = 4;

// Every address, size and offset ends up in an Elf32 field, so anything above 0xFFFFFFFF (e.g.
// 0x100000000) makes the save fail instead of being truncated.
bool fits32(uint64_t value) { return value <= std::numeric_limits<uint32_t>::max(); }

// zeros_ comes from calloc, so it must be released with free, not delete.
struct FreeDeleter {
    void operator()(char* p) const noexcept { std::free(p); }
};

// One stretch of the saved file. Null bytes stand for zeros.
struct Piece {
    // Position from the start of the file; pieces() refuses a list in which two pieces overlap.
    uint64_t offset;
    const char* bytes;
    uint64_t size;
};

}  // namespace

// The libelf descriptor of one save. libelf keeps pointers to the writer's
// section contents rather than copies, so the writer must outlive it.
class ElfWriter::Image {
public:
    // Holds the writer by reference and points libelf at its buffers, so the writer must not
    // change while the Image exists.
    Image(const ElfWriter& writer, int fd) : writer_(writer), fd_(fd) {}

    // Creates header, sections and segments, lets libelf lay out the file and
    // then places segments and section addresses on that layout.
    bool build();
    // libelf's own save to the descriptor given at construction.
    bool saveToDescriptor()
    {
        // ELF_C_WRITE writes the layout computed by build() and all section contents to fd_; a
        // negative result is failure.
        return libelf::checked([&] { return elf_update(elf_.get(), ELF_C_WRITE); }) >= 0;
    }
    // The file as pieces in offset order, for saving without libelf's I/O.
    bool pieces(std::vector<Piece>& out);
    uint64_t fileSize() const noexcept { return fileSize_; }

private:
    bool addSections();
    bool placeSegments();
    bool translateHeaders();

    const ElfWriter& writer_;
    int fd_;
    libelf::ElfHandle elf_;
    // The section-name table handed to libelf as a buffer; it is built completely before the first
    // section is created, so it never moves afterwards.
    std::string names_;
    std::unique_ptr<char, FreeDeleter> zeros_;
    // scns_[i] is the libelf section for writer_.sections_[i]; placeSegments resolves
    // Segment::sections indices through it.
    std::vector<Elf_Scn*> scns_;  // parallel to writer_.sections_
    uint64_t fileSize_ = 0;
    // Translated header tables that pieces() points into; they must live until the pieces are
    // emitted.
    std::vector<char> ehdrBytes_, phdrBytes_, shdrBytes_;
};

// Every libelf call goes through libelf::checked, which turns running out of
// memory into std::bad_alloc; any other failure leaves the image unwritten.
bool ElfWriter::Image::build()
{
    // The entry point is the code base, so a code base past 32 bits fails before any libelf work.
    if (!libelf::ready() || !fits32(writer_.codeBase_)) {
        return false;
    }
    // For emitImage this is the layout memfd; build() itself only runs ELF_C_NULL, which writes
    // nothing to it.
    elf_.reset(libelf::checked([&] { return elf_begin(fd_, ELF_C_WRITE, nullptr); }));
    if (!elf_) {
        return false;
    }
    // elf32_newehdr fixes the file class at ELFCLASS32; the byte order is set just below.
    Elf32_Ehdr* ehdr = libelf::checked([&] { return elf32_newehdr(elf_.get()); });
    if (ehdr == nullptr) {
        return false;
    }
    ehdr->e_ident[EI_DATA] = ELFDATA2LSB;
    ehdr->e_ident[EI_OSABI] = ELFOSABI_NONE;
    ehdr->e_type = writer_.type_;
    ehdr->e_machine = EM_NONE;
    ehdr->e_version = EV_CURRENT;
    ehdr->e_entry = static_cast<Elf32_Addr>(writer_.codeBase_);
    // A program header table only exists when there are segments, with exactly one entry per
    // segment.
    if (!writer_.segments_.empty() &&
        libelf::checked([&] { return elf32_newphdr(elf_.get(), writer_.segments_.size()); }) == nullptr) {
        return false;
    }
    if (!addSections()) {
        return false;
    }
    // ELF_C_NULL computes offsets and the total file size without writing anything. That size must
    // itself fit 32 bits.
    const off_t size = libelf::checked([&] { return elf_update(elf_.get(), ELF_C_NULL); });
    if (size < 0 || !fits32(static_cast<uint64_t>(size))) {
        return false;
    }
    fileSize_ = static_cast<uint64_t>(size);
    // placeSegments needs the sh_offset values that the update above just assigned.
    return placeSegments();
}

bool ElfWriter::Image::addSections()
{
    // The name table comes first, as section 1, so that the caller's sections
    // follow in the order they were added.
    static constexpr char kNameTable[] = ".shstrtab";
    // Offset 0 holds the empty name. ".shstrtab" starts at offset 1, and sizeof keeps its
    // terminating NUL, which is why the name section is created with name offset 1.
    names_.assign(1, '\0');
    names_.append(kNameTable, sizeof kNameTable);
    // nameOffsets[i] is where section i's name starts; e.g. the first caller section starts at 1 +
    // 10 = 11.
    std::vector<std::size_t> nameOffsets;
    nameOffsets.reserve(writer_.sections_.size());
    uint64_t zeroBytes = 0;
    for (const Section& section : writer_.sections_) {
        nameOffsets.push_back(names_.size());
        names_.append(section.name).push_back('\0');
        // PROGBITS sections without bytes (padding, reserve-only waves outside mapped placement)
        // all read from one zero buffer. It is sized for the largest of them, e.g. gaps of 64 and
        // 4096 give one 4096-byte buffer.
        if (!section.bytes && section.type == SHT_PROGBITS) {
            zeroBytes = std::max(zeroBytes, section.size);
        }
        // All range checks happen before any section is created, so a bad size fails before libelf
        // holds anything of it.
        if (!fits32(section.alignment) || !fits32(section.address) || !fits32(section.size)) {
            return false;
        }
    }
    if (!fits32(names_.size())) {
        return false;
    }
    // libelf writes every byte of a PROGBITS section from a buffer; the gaps
    // share one buffer of zeros, which calloc hands out without touching it.
    if (zeroBytes > 0) {
        zeros_.reset(static_cast<char*>(std::calloc(zeroBytes, 1)));
        if (!zeros_) {
            // A failed calloc is reported like the other out-of-memory cases, as std::bad_alloc
            // rather than false.
            throw std::bad_alloc();
        }
    }

    // Makes one section with a single byte-typed data block. sh_addr is only the starting value,
    // because placeSegments overwrites it for loaded PROGBITS sections.
    auto newSection = [this](uint32_t nameOffset, uint32_t type, uint32_t flags, uint64_t alignment,
                             uint64_t address, const void* bytes, uint64_t size) -> Elf_Scn* {
        // One that runs out of memory may still return a section, without
        // its header.
        Elf_Scn* scn = libelf::checked([&] { return elf_newscn(elf_.get()); });
        if (scn == nullptr) {
            return nullptr;
        }
        Elf32_Shdr* shdr = libelf::checked([&] { return elf32_getshdr(scn); });
        Elf_Data* data = libelf::checked([&] { return elf_newdata(scn); });
        if (shdr == nullptr || data == nullptr) {
            return nullptr;
        }
        shdr->sh_name = nameOffset;
        shdr->sh_type = type;
        shdr->sh_flags = flags;
        shdr->sh_addralign = static_cast<Elf32_Word>(alignment);
        shdr->sh_addr = static_cast<Elf32_Addr>(address);
        data->d_type = ELF_T_BYTE;
        data->d_version = EV_CURRENT;
        data->d_buf = const_cast<void*>(bytes);
        data->d_size = size;
        // libelf aligns the data block by d_align, so a requested alignment of 0 becomes 1.
        data->d_align = alignment == 0 ? 1 : alignment;
        return scn;
    };

    Elf_Scn* nameScn = newSection(1, SHT_STRTAB, 0, 1, 0, names_.data(), names_.size());
    if (nameScn == nullptr) {
        return false;
    }
    Elf32_Ehdr* ehdr = libelf::checked([&] { return elf32_getehdr(elf_.get()); });
    // e_shstrndx takes the index libelf actually gave the name table instead of assuming 1.
    const std::size_t nameIndex = libelf::checked([&] { return elf_ndxscn(nameScn); });
    if (ehdr == nullptr || nameIndex == SHN_UNDEF) {
        return false;
    }
    ehdr->e_shstrndx = static_cast<Elf32_Half>(nameIndex);

    scns_.clear();
    scns_.reserve(writer_.sections_.size());
    for (std::size_t i = 0; i < writer_.sections_.size(); ++i) {
        const Section& section = writer_.sections_[i];
        const void* bytes = nullptr;
        // NOBITS sections get no buffer but keep their size, so they occupy memory in the segment
        // and no file bytes.
        if (section.type != SHT_NOBITS) {
            // A borrowed empty range still has a non-null pointer, so only sections added with no
            // bytes at all read from zeros_.
            bytes = section.bytes ? section.bytes.get() : zeros_.get();
        }
        Elf_Scn* scn = newSection(static_cast<uint32_t>(nameOffsets[i]), section.type, section.flags,
                                  section.alignment, section.address, bytes, section.size);
        if (scn == nullptr) {
            return false;
        }
        scns_.push_back(scn);
    }
    return true;
}

// libelf lays out sections but leaves program headers to the application: a
// segment starts at its first section, and the loaded sections take their
// addresses from where they lie in it.
bool ElfWriter::Image::placeSegments()
{
    // Without segments there is no program header table to fill.
    if (writer_.segments_.empty()) {
        return true;
    }
    Elf32_Phdr* phdrs = libelf::checked([&] { return elf32_getphdr(elf_.get()); });
    if (phdrs == nullptr) {
        return false;
    }
    for (std::size_t s = 0; s < writer_.segments_.size(); ++s) {
        const Segment& segment = writer_.segments_[s];
        // Each segment needs a first section to take its file offset from; even a fileless wave
        // segment carries its NOBITS section.
        if (segment.sections.empty()) {
            return false;
        }
        const Elf32_Shdr* first = libelf::checked([&] { return elf32_getshdr(scns_[segment.sections.front()]); });
        if (first == nullptr) {
            return false;
        }
        // A segment's file image starts at its first section, so its sections are expected in file
        // order.
        const uint64_t start = first->sh_offset;
        uint64_t fileEnd = start;
        uint64_t memoryEnd = segment.address;
        for (std::size_t index : segment.sections) {
            Elf32_Shdr* shdr = libelf::checked([&] { return elf32_getshdr(scns_[index]); });
            if (shdr == nullptr) {
                return false;
            }
            // NOBITS sections keep the address given when they were added and only stretch the
            // segment's memory end.
            if (shdr->sh_type == SHT_NOBITS) {
                memoryEnd = std::max<uint64_t>(memoryEnd, uint64_t{shdr->sh_addr} + shdr->sh_size);
                continue;
            }
            // Keeps each section's distance from the segment start in memory equal to its distance
            // in the file. E.g. a segment at 0x1000 whose first section lies at file offset 0x200
            // gives a section at offset 0x210 the address 0x1010.
            const uint64_t address = segment.address + (shdr->sh_offset - start);
            if (!fits32(address)) {
                return false;
            }
            shdr->sh_addr = static_cast<Elf32_Addr>(address);
            // Marked dirty so that the later write keeps this changed header.
            if (libelf::checked([&] { return elf_flagshdr(scns_[index], ELF_C_SET, ELF_F_DIRTY); }) == 0) {
                return false;
            }
            fileEnd = std::max<uint64_t>(fileEnd, uint64_t{shdr->sh_offset} + shdr->sh_size);
            memoryEnd = std::max<uint64_t>(memoryEnd, address + shdr->sh_size);
        }
        // An explicit memorySize (fileless waves) wins over the extent of the sections.
        const uint64_t memorySize = segment.memorySize.value_or(memoryEnd - segment.address);
        // A fileless segment claims no file bytes, even though p_offset still points at its first
        // section.
        const uint64_t fileSize = segment.fileless ? 0 : fileEnd - start;
        // The end of the segment, and not only its start and length, must stay inside the 32-bit
        // address space.
        if (!fits32(segment.address) || !fits32(segment.alignment) || !fits32(memorySize) ||
            !fits32(segment.address + memorySize)) {
            return false;
        }
        Elf32_Phdr& phdr = phdrs[s];
        phdr.p_type = PT_LOAD;
        phdr.p_flags = segment.flags;
        phdr.p_offset = static_cast<Elf32_Off>(start);
        phdr.p_vaddr = static_cast<Elf32_Addr>(segment.address);
        phdr.p_paddr = static_cast<Elf32_Addr>(segment.address);
        phdr.p_filesz = static_cast<Elf32_Word>(fileSize);
        phdr.p_memsz = static_cast<Elf32_Word>(memorySize);
        phdr.p_align = static_cast<Elf32_Word>(segment.alignment);
    }
    // Marking the table dirty makes libelf emit the program headers filled in above.
    return libelf::checked([&] { return elf_flagphdr(elf_.get(), ELF_C_SET, ELF_F_DIRTY); }) != 0;
}

// The header tables in the file's encoding, as libelf would write them.
bool ElfWriter::Image::translateHeaders()
{
    // Converts `count` in-memory structs of `type` into ELFDATA2LSB file bytes in `out`; an empty
    // table is an empty `out` and succeeds.
    auto translate = [](Elf_Type type, const void* memory, std::size_t count, std::vector<char>& out) {
        out.clear();
        if (count == 0) {
            return true;
        }
        // No size for a count of one or more is libelf refusing the type.
        const std::size_t size = libelf::checked([&] { return elf32_fsize(type, count, EV_CURRENT); });
        if (size == 0 || memory == nullptr) {
            return false;
        }
        out.resize(size);
        Elf_Data source{};
        source.d_buf = const_cast<void*>(memory);
        source.d_type = type;
        source.d_size = size;  // the memory forms of ELF32 headers have their file sizes
        source.d_version = EV_CURRENT;
        Elf_Data target{};
        target.d_buf = out.data();
        target.d_size = size;
        target.d_version = EV_CURRENT;
        return libelf::checked([&] { return elf32_xlatetof(&target, &source, ELFDATA2LSB); }) != nullptr;
    };

    // libelf's writer is not used on this path, so the headers are translated here exactly as it
    // would write them.
    const Elf32_Ehdr* ehdr = libelf::checked([&] { return elf32_getehdr(elf_.get()); });
    if (ehdr == nullptr || !translate(ELF_T_EHDR, ehdr, 1, ehdrBytes_)) {
        return false;
    }
    std::size_t phnum = 0;
    if (libelf::checked([&] { return elf_getphdrnum(elf_.get(), &phnum); }) != 0) {
        return false;
    }
    if (phnum > 0 &&
        !translate(ELF_T_PHDR, libelf::checked([&] { return elf32_getphdr(elf_.get()); }), phnum, phdrBytes_)) {
        return false;
    }
    std::size_t shnum = 0;
    if (libelf::checked([&] { return elf_getshdrnum(elf_.get(), &shnum); }) != 0) {
        return false;
    }
    // The headers live in separate libelf sections; they are copied into one array, null section 0
    // included, so they translate as one table.
    std::vector<Elf32_Shdr> shdrs(shnum);
    for (std::size_t i = 0; i < shnum; ++i) {
        Elf_Scn* scn = libelf::checked([&] { return elf_getscn(elf_.get(), i); });
        const Elf32_Shdr* shdr = scn == nullptr ? nullptr : libelf::checked([&] { return elf32_getshdr(scn); });
        if (shdr == nullptr) {
            return false;
        }
        shdrs[i] = *shdr;
    }
    return translate(ELF_T_SHDR, shdrs.data(), shnum, shdrBytes_);
}

bool ElfWriter::Image::pieces(std::vector<Piece>& out)
{
    if (!translateHeaders()) {
        return false;
    }
    const Elf32_Ehdr* ehdr = libelf::checked([&] { return elf32_getehdr(elf_.get()); });
    if (ehdr == nullptr) {
        return false;
    }
    out.clear();
    // The ELF header always lies at offset 0; the other tables sit where the layout put them.
    out.push_back({0, ehdrBytes_.data(), ehdrBytes_.size()});
    if (!phdrBytes_.empty()) {
        out.push_back({ehdr->e_phoff, phdrBytes_.data(), phdrBytes_.size()});
    }
    if (!shdrBytes_.empty()) {
        out.push_back({ehdr->e_shoff, shdrBytes_.data(), shdrBytes_.size()});
    }
    auto next = [&](Elf_Scn* scn) { return libelf::checked([&] { return elf_nextscn(elf_.get(), scn); }); };
    for (Elf_Scn* scn = next(nullptr); scn != nullptr; scn = next(scn)) {
        const Elf32_Shdr* shdr = libelf::checked([&] { return elf32_getshdr(scn); });
        if (shdr == nullptr) {
            return false;
        }
        if (shdr->sh_type == SHT_NOBITS) {
            continue;
        }
        // Each data block of a section becomes one piece at the section offset plus the block's
        // offset within it.
        for (Elf_Data* data = libelf::checked([&] { return elf_getdata(scn, nullptr); }); data != nullptr;
             data = libelf::checked([&] { return elf_getdata(scn, data); })) {
            if (data->d_size > 0) {
                out.push_back({uint64_t{shdr->sh_offset} + static_cast<uint64_t>(data->d_off),
                               static_cast<const char*>(data->d_buf), data->d_size});
            }
        }
    }
    // The headers and sections were collected in table order, not file order; sorting puts them by
    // offset.
    std::stable_sort(out.begin(), out.end(), [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
    uint64_t end = 0;
    for (const Piece& piece : out) {
        // Gaps between pieces are alignment padding and get emitted as zeros. A piece that starts
        // before the previous one ends (e.g. at 100 after one ending at 120) is refused.
        if (piece.offset < end) {
            return false;  // overlapping pieces: a layout this writer does not understand
        }
        end = piece.offset + piece.size;
    }
    // The last piece must end within the laid-out size; anything after it up to the file size is
    // emitted as zeros.
    return end <= fileSize_;
}

namespace {

// A descriptor that libelf may hold while it only lays out an image; nothing
// is ever written to or read from it, so one for the whole process serves
// every image on every thread, and a compile makes and closes no file.
int layoutDescriptor()
{
    // Made once, on first use, with thread-safe static initialization. A failed memfd_create
    // leaves -1 cached, and every later emitImage then returns false.
    static const int descriptor = ::memfd_create("elf-layout", MFD_CLOEXEC);
    return descriptor;
}

// Calls emit for the zero run before each piece, then for the piece itself, then for the zeros up
// to fileSize. A run may be of length 0, e.g. when a piece begins exactly where the previous one
// ends.
template <typename Emit>
bool emitPieces(const std::vector<Piece>& pieces, uint64_t fileSize, Emit&& emit)
{
    uint64_t position = 0;
    for (const Piece& piece : pieces) {
        if (!emit(nullptr, piece.offset - position) || !emit(piece.bytes, piece.size)) {
            return false;
        }
        position = piece.offset + piece.size;
    }
    return emit(nullptr, fileSize - position);
}

}  // namespace

ElfWriter::ElfWriter(uint16_t type) : type_(type) {}

ElfWriter::~ElfWriter() = default;

void ElfWriter::setCodeBase(uint64_t address) { codeBase_ = address; }

// The returned index is what Segment::sections stores.
std::size_t ElfWriter::addOwnedSection(Section section)
{
    sections_.push_back(std::move(section));
    return sections_.size() - 1;
}

namespace {

// Bytes the writer reads in place and does not own.
std::shared_ptr<const char> borrowed(const void* bytes)
{
    // The aliasing constructor with an empty owner gives a pointer that counts nothing and frees
    // nothing. A null pointer (an empty vector or view) is replaced by kNoBytes, so the section is
    // not mistaken for a run of zeros.
    static constexpr char kNoBytes[1] = {};
    return std::shared_ptr<const char>(std::shared_ptr<const char>(),
                                       bytes != nullptr ? static_cast<const char*>(bytes) : kNoBytes);
}

}  // namespace

void ElfWriter::addCode(std::vector<uint32_t> words)
{
    // The aliasing pointer keeps the moved vector alive while pointing at its words; e.g. 3 words
    // give a 12-byte section.
    auto owner = std::make_shared<std::vector<uint32_t>>(std::move(words));
    addCodeSection(std::shared_ptr<const char>(owner, reinterpret_cast<const char*>(owner->data())),
                   owner->size() * sizeof(uint32_t));
}

void ElfWriter::borrowCode(const std::vector<uint32_t>& words)
{
    addCodeSection(borrowed(words.data()), words.size() * sizeof(uint32_t));
}

void ElfWriter::addCodeSection(std::shared_ptr<const char> bytes, std::size_t size)
{
    Section text;
    text.name = ".text";
    text.type = SHT_PROGBITS;
    text.flags = SHF_ALLOC | SHF_EXECINSTR;
    text.alignment = kCodeAlignment;
    text.size = size;
    text.bytes = std::move(bytes);
    Segment segment;
    segment.flags = PF_R | PF_X;
    // The segment takes codeBase_ when the code is added, while the entry point reads it at save
    // time, so setCodeBase must come before addCode or borrowCode.
    segment.address = codeBase_;
    segment.alignment = kCodeAlignment;
    segment.sections.push_back(addOwnedSection(std::move(text)));
    segments_.push_back(std::move(segment));
}

void ElfWriter::addSection(const void* bytes, std::size_t size, const std::string& name)
{
    // With size 0 the pointer is never read, so it may be null.
    addSection(size == 0 ? std::string() : std::string(static_cast<const char*>(bytes), size), name);
}

void ElfWriter::addSection(std::string bytes, const std::string& name)
{
    auto owner = std::make_shared<std::string>(std::move(bytes));
    // The string moved into `owner` stays alive as long as the section's pointer does.
    addMetadataSection(std::shared_ptr<const char>(owner, owner->data()), owner->size(), name);
}

void ElfWriter::borrowSection(std::string_view bytes, const std::string& name)
{
    addMetadataSection(borrowed(bytes.data()), bytes.size(), name);
}

void ElfWriter::addMetadataSection(std::shared_ptr<const char> bytes, std::size_t size, const std::string& name)
{
    Section section;
    section.name = name;
    section.type = SHT_PROGBITS;
    // No SHF_ALLOC and no segment: metadata is file content only and has no load address.
    section.alignment = kMetadataAlignment;
    section.size = size;
    section.bytes = std::move(bytes);
    addOwnedSection(std::move(section));
}

void ElfWriter::addWaveSection(WaveSection wave, bool mapped, uint32_t gap)
{
    Segment segment;
    segment.flags = PF_R;
    // The segment starts `gap` bytes below the wave, e.g. a wave at 0x2000 with a gap of 0x40
    // gives a segment at 0x1FC0.
    segment.address = wave.globalAddress - gap;
    segment.alignment = wave.alignment;
    // Only a reserve-only wave in mapped placement skips the file. Otherwise it becomes a PROGBITS
    // section read from the shared zero buffer.
    const bool fileless = mapped && wave.reserveOnly;
    if (fileless) {
        segment.memorySize = wave.size;
        segment.fileless = true;
    } else if (gap > 0) {
        Section padding;
        padding.name = ".dd_" + wave.name;
        padding.type = SHT_PROGBITS;
        padding.flags = SHF_ALLOC;
        padding.alignment = wave.alignment;
        padding.size = gap;
        segment.sections.push_back(addOwnedSection(std::move(padding)));
    }
    Section samples;
    samples.name = ".wf_" + wave.name;
    samples.flags = SHF_ALLOC;
    samples.alignment = wave.alignment;
    samples.size = wave.size;
    if (fileless) {
        samples.type = SHT_NOBITS;
        // Set here because placeSegments assigns addresses only to PROGBITS sections.
        samples.address = wave.globalAddress;
    } else {
        samples.type = SHT_PROGBITS;
        samples.bytes = std::move(wave.bytes);
    }
    segment.sections.push_back(addOwnedSection(std::move(samples)));
    segments_.push_back(std::move(segment));
}

std::shared_ptr<const RawWave> ElfWriter::addWave(const std::shared_ptr<WaveformIR>& wave, SampleFormat sampleFormat,
                                                  bool mapped, uint32_t gap)
{
    std::shared_ptr<const RawWave> raw = wave->signal.toRawWave(sampleFormat);
    WaveSection section;
    section.name = wave->name;
    section.globalAddress = wave->globalAddress;
    // A non-positive alignment becomes 1.
    section.alignment = wave->alignment > 0 ? static_cast<uint64_t>(wave->alignment) : 1;
    section.size = raw->size();
    section.reserveOnly = wave->signal.reserveOnly;
    // A reserve-only wave is all zeros, which the writer makes itself.
    if (!section.reserveOnly) {
        // Aliasing on `raw` keeps the packed wave alive while the section points into it.
        section.bytes = std::shared_ptr<const char>(raw, reinterpret_cast<const char*>(raw->data()));
    }
    addWaveSection(std::move(section), mapped, gap);
    return raw;
}

bool ElfWriter::emitImage(const std::function<void(uint64_t)>& begin,
                          const std::function<bool(const char*, uint64_t)>& emit) const
{
    const int fd = layoutDescriptor();
    if (fd < 0) {
        return false;
    }
    Image image(*this, fd);
    std::vector<Piece> pieces;
    if (!image.build() || !image.pieces(pieces)) {
        return false;
    }
    // The destination learns the full size before any bytes arrive.
    begin(image.fileSize());
    return emitPieces(pieces, image.fileSize(), emit);
}

bool ElfWriter::write(std::ostream& out) const
{
    // Zero runs are written from this block in chunks; e.g. 10000 zeros go out as 4096, 4096 and
    // 1808 bytes.
    static constexpr char kZeros[4096] = {};
    const bool emitted = emitImage([](uint64_t) {}, [&out](const char* bytes, uint64_t size) {
        if (bytes != nullptr) {
            out.write(bytes, static_cast<std::streamsize>(size));
            return out.good();
        }
        while (size > 0) {
            const uint64_t chunk = std::min<uint64_t>(size, sizeof kZeros);
            out.write(kZeros, static_cast<std::streamsize>(chunk));
            size -= chunk;
        }
        return out.good();
    });
    return emitted && out.good();
}

bool ElfWriter::write(std::string& out) const
{
    // The string is sized once by the destination callback, and the image bytes are then written
    // straight into it.
    return write([&out](std::size_t size) {
        out.resize(size);
        return out.data();
    });
}

bool ElfWriter::write(const ImageDestination& destination) const
{
    // The image of a large wave is written a piece at a time, asking
    // between pieces whether the compile is to stop.
    char* image = nullptr;
    // Where the next emitted run lands in `image`.
    uint64_t position = 0;
    return emitImage([&](uint64_t fileSize) { image = destination(static_cast<std::size_t>(fileSize)); },
                     [&](const char* bytes, uint64_t size) {
                         // Each run is copied in ranges of at most kCancelPieceBytes. `position`
                         // moves on by the full run afterwards, and this emit reports success for
                         // every run.
                         forEachCancellablePiece(
                             static_cast<std::size_t>(size),
                             [&](std::size_t begin, std::size_t end) {
                                 if (bytes != nullptr) {
                                     std::memcpy(image + position + begin, bytes + begin, end - begin);
                                 } else {
                                     std::memset(image + position + begin, 0, end - begin);
                                 }
                             },
                             kCancelPieceBytes);
                         position += size;
                         return true;
                     });
}

bool ElfWriter::writeFile(const std::string& path) const
{
    // 0666 is further limited by the process umask.
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        return false;
    }
    bool saved = false;
    {
        // The Image's scope ends before the descriptor is closed, so libelf is done with fd while
        // it is still open.
        Image image(*this, fd.get());
        saved = image.build() && image.saveToDescriptor();
    }
    // A failing close counts as a failed save, even when libelf reported success.
    return fd.close() && saved;
}

}  // namespace velora
