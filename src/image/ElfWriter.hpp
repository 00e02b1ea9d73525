#pragma once

#include "image/ImageDestination.hpp"
#include "support/SampleFormat.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

class RawWave;
class WaveformIR;

// Builds a 32-bit little-endian ELF image in memory: the program code in its
// own loaded segment, waves in loaded segments of their own, and named
// metadata sections outside any segment. Sections and segments keep the order
// in which they were added.
//
// Section contents are held, not copied, wherever the caller can hand them
// over (moved strings and words, shared wave buffers) or lend them (borrowed
// texts and words), and saving writes each byte once into its destination,
// so an image costs one copy of its sections.
class ElfWriter {
public:
    // The bytes of one wave section as ElfWriter keeps them. `bytes` may be
    // empty: the section is then `size` zero bytes.
    struct WaveSection {
        std::string name;            // the wave's name; sections get ".dd_"/".wf_" in front
        uint64_t globalAddress = 0;  // where the wave's first sample lies
        uint64_t alignment = 1;
        uint64_t size = 0;
        std::shared_ptr<const char> bytes;
        bool reserveOnly = false;
    };

    // `type` is the ELF file type: 2 for the program image, 3 for cache files.
    explicit ElfWriter(uint16_t type);
    ~ElfWriter();
    ElfWriter(const ElfWriter&) = delete;
    ElfWriter& operator=(const ElfWriter&) = delete;

    // The code's load address and the image's entry point.
    void setCodeBase(uint64_t address);
    uint64_t codeBase() const noexcept { return codeBase_; }

    // ".text" with the machine words, in a loaded R+X segment at the code base.
    void addCode(std::vector<uint32_t> words);
    // The same without a copy: the words must stay in place, unchanged,
    // until the image is written.
    void borrowCode(const std::vector<uint32_t>& words);

    // A metadata section in no segment. The first form copies the bytes, the
    // second takes them over.
    void addSection(const void* bytes, std::size_t size, const std::string& name);
    void addSection(std::string bytes, const std::string& name);
    // The same without a copy, for large texts the caller keeps anyway (the
    // source, the listing, the line table): the bytes must stay in place,
    // unchanged, until the image is written.
    void borrowSection(std::string_view bytes, const std::string& name);

    // One wave: a loaded R segment starting `gap` bytes below the wave, with a
    // ".dd_" section of `gap` zero bytes when there is a gap, then ".wf_". A
    // reserve-only wave in `mapped` placement occupies memory but no file
    // bytes (a NOBITS section in a segment of file size 0).
    void addWaveSection(WaveSection wave, bool mapped, uint32_t gap);

    // Packs the wave's signal for `sampleFormat` and adds it at the wave's
    // address and alignment as addWaveSection does. The packed wave is shared
    // with the writer, which saves from it rather than from a copy; the
    // caller reads its byte size.
    std::shared_ptr<const RawWave> addWave(const std::shared_ptr<WaveformIR>& wave, SampleFormat sampleFormat,
                                           bool mapped, uint32_t gap);

    // Saves the image. False when libelf cannot lay it out, when an address or
    // size does not fit the 32-bit format, or when the destination fails.
    bool write(std::ostream& out) const;
    // Replaces `out` with the image; sized once, filled once.
    bool write(std::string& out) const;
    // Writes the image into the memory `destination` gives for its size,
    // each byte once.
    bool write(const ImageDestination& destination) const;
    // Creates or truncates the file at `path`.
    bool writeFile(const std::string& path) const;

private:
    struct Section {
        std::string name;
        uint32_t type = 0;
        uint32_t flags = 0;
        uint64_t alignment = 1;
        uint64_t address = 0;  // NOBITS only; loaded PROGBITS take theirs from the layout
        uint64_t size = 0;
        std::shared_ptr<const char> bytes;  // empty: zero bytes
    };

    struct Segment {
        uint32_t flags = 0;
        uint64_t address = 0;
        uint64_t alignment = 1;
        std::vector<std::size_t> sections;  // indices into sections_
        std::optional<uint64_t> memorySize;  // when it is not the extent of its sections
        bool fileless = false;
    };

    class Image;  // the libelf side of saving

    // Lays the image out in memory and hands its bytes, in file order, to
    // `emit` (null bytes for a run of zeros) once `begin` has the file size.
    bool emitImage(const std::function<void(uint64_t)>& begin,
                   const std::function<bool(const char*, uint64_t)>& emit) const;

    std::size_t addOwnedSection(Section section);
    void addCodeSection(std::shared_ptr<const char> bytes, std::size_t size);
    void addMetadataSection(std::shared_ptr<const char> bytes, std::size_t size, const std::string& name);

    uint16_t type_;
    uint64_t codeBase_ = 0;
    std::vector<Section> sections_;
    std::vector<Segment> segments_;
};

}  // namespace velora
