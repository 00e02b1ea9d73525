/*
 * Produces the raw bytes of each metadata section of the image. Binary sections are built from
 * 32-bit little-endian words, JSON sections through boost::json or StringTreeJson, and any section
 * text can be zlib-compressed. The node section's form depends on the device kind, so a caller
 * asks usesNodesJson or nodesSectionName before choosing between nodes and nodesJson.
 * compressSection keeps one deflate stream per thread in ThreadState and resets it on each call
 * instead of setting up a new one.
 */
#include "driver/MetadataSections.hpp"

#include "support/DeviceKindFacts.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "support/StringTreeJson.hpp"
#include "support/ThreadState.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <zlib.h>

#include <array>
#include <bit>
#include <memory>
#include <climits>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>

namespace velora::metadata {

namespace {

// Writes the low byte first: 0x01020304 becomes the bytes 04 03 02 01.
void appendWord(std::string& bytes, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
    }
}

const char* modeName(int mode)
{
    // The array index is the mode number, so this order must match the 0 soft, 1 direct, 2 custom
    // numbering of NodeUsage.
    static constexpr std::array<const char*, 3> names{"soft", "direct", "custom"};
    if (mode < 0 || mode >= static_cast<int>(names.size())) {
        throw std::out_of_range("invalid array<T, N> subscript");
    }
    return names[static_cast<std::size_t>(mode)];
}

}  // namespace

std::string fileName(const std::string& elfFileName)
{
    // Keeps only the last path element: 'out/prog.elf' gives 'prog.elf', and a name ending in a
    // separator gives an empty text.
    return std::filesystem::path(elfFileName).filename().string();
}

std::string lineTable(const std::vector<int>& lineNumbers)
{
    // Sized once and filled in place: the table has a word per instruction.
    std::string bytes(lineNumbers.size() * 4, '\0');
    char* out = bytes.data();
    for (const int value : lineNumbers) {
        // A negative number keeps its two's-complement bits, so -1 is written as FF FF FF FF.
        const auto word = static_cast<uint32_t>(value);
        out[0] = static_cast<char>(word & 0xFF);
        out[1] = static_cast<char>((word >> 8) & 0xFF);
        out[2] = static_cast<char>((word >> 16) & 0xFF);
        out[3] = static_cast<char>(word >> 24);
        out += 4;
    }
    return bytes;
}

std::string_view lineTableBytes(const std::vector<int>& lineNumbers)
{
    static_assert(std::endian::native == std::endian::little && sizeof(int) == sizeof(int32_t),
                  "the line table's memory is its section's bytes only for little-endian int32");
    // Nothing is copied: the view aliases the vector's storage, which the static_assert ensures
    // already has the section's byte layout.
    return {reinterpret_cast<const char*>(lineNumbers.data()), lineNumbers.size() * sizeof(int)};
}

bool usesNodesJson(AwgDeviceType kind)
{
    return deviceKindFacts(kind).nodesAsJson;
}

const char* nodesSectionName(AwgDeviceType kind)
{
    return usesNodesJson(kind) ? ".nodes_json" : ".nodes";
}

std::string nodes(const std::vector<NodeMapEntry>& usedNodes)
{
    std::string bytes;
    for (const NodeMapEntry& entry : usedNodes) {
        const auto* direct = dynamic_cast<const DirectAddrNodeMapData*>(entry.data.get());
        // Each node takes exactly 8 bytes, the address word followed by the size word.
        appendWord(bytes, direct != nullptr ? direct->directAddress : 0);
        appendWord(bytes, entry.sizeInWords());
    }
    return bytes;
}

std::string nodesJson(const std::vector<NodeMapEntry>& usedNodes, const NodeUsage& usage)
{
    boost::json::array entries;
    for (const NodeMapEntry& entry : usedNodes) {
        const auto found = usage.find(entry);
        if (found == usage.end()) {
            throw std::out_of_range("invalid unordered_map<K, T> key");
        }
        boost::json::array modes;
        // Modes come out in ascending order because the usage holds a std::set, so {2, 0} gives
        // ["soft", "custom"].
        for (const int mode : found->second) {
            modes.emplace_back(modeName(mode));
        }
        boost::json::object json = entry.toJson();
        // Adds the modes to the entry's own JSON, replacing any 'modes' member it already had.
        json["modes"] = std::move(modes);
        entries.emplace_back(std::move(json));
    }
    boost::json::object root;
    root["nodes"] = std::move(entries);
    return boost::json::serialize(root);
}

std::string channels(const std::vector<int>& channelWords)
{
    // Uses the same int32 little-endian encoding as the line table.
    return lineTable(channelWords);
}

std::string sampleRate(double rate)
{
    // Narrowing to single precision can round. 2.4e9 is exact as a float, but a rate that needs
    // more than 24 significant bits is not. memcpy takes the float's bits without an aliasing
    // cast.
    const float single = static_cast<float>(rate);
    uint32_t word = 0;
    std::memcpy(&word, &single, sizeof word);
    std::string bytes;
    appendWord(bytes, word);
    return bytes;
}

std::string arguments(const std::string& elfFileName, const std::vector<std::string>& waveFileNames)
{
    StringTreeJson json;
    json.field("destination", elfFileName);
    json.textList("waves", waveFileNames);
    return std::move(json).finish();
}

std::string versionJson(const Version& compiler, const TargetVersion& target)
{
    StringTreeJson json;
    // The packed version is written as decimal text, not as the word itself.
    json.field("compiler", std::to_string(compiler.packed()));
    json.field("target", deviceKindFacts(target.kind).targetName);
    json.field("bitstream", std::to_string(target.bitstreamVersion));
    // Any other trigger source leaves the key out entirely.
    if (target.externalTriggerSource == 1) {
        json.field("external_triggering", "dio");
    } else if (target.externalTriggerSource == 2) {
        json.field("external_triggering", "tandem");
    }
    // An empty option set leaves the key out rather than writing an empty list.
    if (!target.requiredOptions.empty()) {
        json.textList("required_options", target.requiredOptions);
    }
    return std::move(json).finish();
}

std::string versionBin(const Version& compiler, const TargetVersion& target)
{
    std::string bytes;
    appendWord(bytes, compiler.packed());
    // The layout is the compiler word, the kind's generation tag as raw bytes, the bitstream word,
    // then a zero word.
    bytes += deviceKindFacts(target.kind).generationTag;
    appendWord(bytes, target.bitstreamVersion);
    appendWord(bytes, 0);
    return bytes;
}

namespace {

// One compressor per thread, kept between compiles: setting one up takes
// some 270 KiB of tables, which every compile would otherwise get and free
// again. A reset compressor gives the bytes a new one gives.
class ThreadDeflater {
public:
    ThreadDeflater() = default;
    ThreadDeflater(const ThreadDeflater&) = delete;
    ThreadDeflater& operator=(const ThreadDeflater&) = delete;
    ~ThreadDeflater()
    {
        // Only a stream that deflateInit accepted may be ended.
        if (ready_) {
            deflateEnd(&stream_);
        }
    }

    // The compressor at its start, or null when zlib refuses; out of memory
    // is thrown as such.
    z_stream* start()
    {
        if (ready_) {
            // deflateReset keeps the allocated tables and returns the stream to its starting
            // state, so reuse does not change the output.
            return deflateReset(&stream_) == Z_OK ? &stream_ : nullptr;
        }
        // Zeroing leaves zalloc, zfree and opaque null, which makes zlib use its default
        // allocators.
        stream_ = z_stream{};
        const int started = deflateInit(&stream_, 9);
        if (started == Z_MEM_ERROR) {
            throw std::bad_alloc();
        }
        // On any other failure ready_ stays false, so the next call tries deflateInit again.
        ready_ = started == Z_OK;
        return ready_ ? &stream_ : nullptr;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace

std::string compressSection(std::string_view text, const std::string& elfFileName)
{
    const auto fail = [&elfFileName]() {
        VELORA_THROW(VLAWGCompilerException(ErrorMessages::format(msg::kCannotCompressSections, elfFileName)));
    };
    // zlib counts input in 32-bit units.
    if (text.size() > UINT_MAX) {
        fail();
    }
    // Kept with the thread (support/ThreadState.hpp), ready for its next
    // compile.
    z_stream* started = ThreadState::current().deflater.make<ThreadDeflater>().start();
    if (started == nullptr) {
        fail();
    }
    z_stream& stream = *started;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    std::string compressed;
    // Output is drained in 32 KiB pieces, so about 80 KiB of compressed output takes three passes.
    std::array<char, 32768> buffer;
    int result = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        // With Z_FINISH, deflate returns Z_OK when the buffer filled before the end and
        // Z_STREAM_END once all input and the trailer are out; any other result is an error. Even
        // empty input yields a header and trailer in the first pass. Each pass appends only the
        // bytes it produced.
        result = deflate(&stream, Z_FINISH);
        compressed.append(buffer.data(), buffer.size() - stream.avail_out);
    } while (result == Z_OK);
    if (result != Z_STREAM_END) {
        fail();
    }
    return compressed;
}

}  // namespace velora::metadata
