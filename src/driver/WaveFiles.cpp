#include "driver/WaveFiles.hpp"

#include "image/SamplePacking.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "support/FileDescriptor.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "support/ThreadState.hpp"

#include <boost/filesystem/operations.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace velora {

namespace fs = boost::filesystem;

WaveFileName splitWaveFileName(const std::string& path)
{
    const std::string file = fs::path(path).filename().string();
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos) {
        return {file, ""};
    }
    return {file.substr(0, dot), file.substr(dot)};
}

namespace {

bool isSameFolder(const fs::path& folder, const fs::path& other)
{
    if (other.empty()) {
        return false;
    }
    boost::system::error_code error;
    return fs::equivalent(folder, other, error) && !error;
}

[[noreturn]] void cannotRead(const char* what, const std::string& path, const std::string& reason)
{
    VELORA_THROW(VLAWGCompilerException(std::string(what) + " '" + path + "' cannot be read: " + reason));
}

// The reason the last system call gave; the kernel's lack of memory is the
// compile's, not the file's.
[[noreturn]] void cannotReadForErrno(const char* what, const std::string& path)
{
    if (errno == ENOMEM) {
        throw std::bad_alloc();
    }
    cannotRead(what, path, std::strerror(errno));
}

// Folder listings are read in blocks into buffers that stay with the thread,
// one per nesting level up to a few: the C library's own listing would ask
// the heap for a fresh block of this size on every compile. A listing takes
// its level's buffer while it reads and hands it back after, so that a
// compile run in between on the thread (by a signal handler) takes none that
// is in use.
constexpr std::size_t kListingBytes = 32 * 1024;
constexpr std::size_t kKeptListingLevels = 4;

class ListingBuffer {
public:
    explicit ListingBuffer(std::size_t depth) : kept_(depth < kept().size() ? &kept()[depth] : nullptr)
    {
        own_ = kept_ != nullptr && *kept_ ? std::move(*kept_) : std::make_unique<char[]>(kListingBytes);
    }
    ~ListingBuffer()
    {
        if (kept_ != nullptr) {
            *kept_ = std::move(own_);
        }
    }
    ListingBuffer(const ListingBuffer&) = delete;
    ListingBuffer& operator=(const ListingBuffer&) = delete;

    char* data() const { return own_.get(); }

private:
    static std::array<std::unique_ptr<char[]>, kKeptListingLevels>& kept()
    {
        using Buffers = std::array<std::unique_ptr<char[]>, kKeptListingLevels>;
        return ThreadState::current().listingBuffers.make<Buffers>();
    }

    std::unique_ptr<char[]>* kept_;
    std::unique_ptr<char[]> own_;
};

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The kind of a listed entry without following a link; the listing gives it
// on most file systems, a lstat on the others.
unsigned char entryKind(const dirent64& entry, const std::string& path)
{
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return DT_UNKNOWN;
    }
    return S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : S_ISLNK(info.st_mode) ? DT_LNK : DT_UNKNOWN;
}

bool isRegularFileFollowingLinks(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Depth first in listing order: a sub-folder is walked where it is listed.
void collectFolder(const std::string& folder, const fs::path& cacheDir, std::vector<std::string>& files,
                   std::size_t depth = 0)
{
    const FileDescriptor listing(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.get() < 0) {
        cannotReadForErrno("waveform folder", folder);
    }
    // Every entry of a folder has the folder as its parent.
    const bool isCacheFolder = isSameFolder(folder, cacheDir);
    const ListingBuffer buffer(depth);
    std::string path = folder;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    const std::size_t prefix = path.size();
    for (;;) {
        const ssize_t got = ::getdents64(listing.get(), buffer.data(), kListingBytes);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            cannotReadForErrno("waveform folder", folder);
        }
        if (got == 0) {
            return;
        }
        for (ssize_t offset = 0; offset < got;) {
            stopIfCancelled();
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            if (isDotOrDotDot(entry->d_name)) {
                continue;
            }
            path.resize(prefix);
            path += entry->d_name;
            const unsigned char kind = entryKind(*entry, path);
            if (kind == DT_DIR) {
                collectFolder(path, cacheDir, files, depth + 1);
            } else if (!isCacheFolder && (kind == DT_REG || (kind != DT_UNKNOWN && isRegularFileFollowingLinks(path)))) {
                // Hundreds of thousands of names: the list grows asking.
                pushBackCancellable(files, std::string(path));
            }
        }
    }
}

}  // namespace

std::vector<std::string> collectWaveFiles(const std::vector<std::string>& paths, const fs::path& cacheDir,
                                          std::ostream& warnings)
{
    KeptAfterStop<std::vector<std::string>> files;
    for (const std::string& path : paths) {
        boost::system::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            collectFolder(path, cacheDir, *files);
        } else if (error || !fs::exists(status)) {
            warnings << "Warning: " << ErrorMessages::format(msg::kWaveformDoesNotExist, path) << "\n";
        } else if (!fs::is_regular_file(status)) {
            // A FIFO would block the compile, a device feed it without end.
            cannotRead("waveform file", path, "not a regular file");
        } else {
            files->push_back(path);
        }
    }
    return std::move(*files);
}

std::string readRawWaveFile(const std::string& path, uint64_t maxBytes)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        cannotReadForErrno("waveform file", path);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        cannotReadForErrno("waveform file", path);
    }
    if (!S_ISREG(info.st_mode)) {
        cannotRead("waveform file", path, "not a regular file");
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes) {
        cannotRead("waveform file", path,
                   "its " + std::to_string(size) + " bytes are more than the largest image the target accepts (" +
                       std::to_string(maxBytes) + " bytes)");
    }
    // Read a piece at a time into fresh pages, asking between pieces
    // whether the compile is to stop.
    constexpr std::size_t kPieceBytes = std::size_t{1} << 18;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < size) {
        stopIfCancelled();
        bytes.resize(done + std::min<std::size_t>(kPieceBytes, static_cast<std::size_t>(size) - done));
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            cannotReadForErrno("waveform file", path);
        }
        if (got == 0) {
            break;  // the file shrank meanwhile
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

Signal decodeRawWave(const std::string& bytes)
{
    const std::size_t count = bytes.size() / 2;
    std::vector<double> samples;
    std::vector<uint8_t> markers;
    samples.reserve(count);
    markers.reserve(count);
    uint8_t markersUsed = 0;
    forEachCancellablePiece(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const uint16_t word = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                        (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
            samples.push_back(unpackSampleMasked(word));
            const uint8_t marker = unpackMarkerBits(word);
            markers.push_back(marker);
            markersUsed |= marker;
        }
    });
    return Signal(std::move(samples), std::move(markers), std::vector<uint8_t>{markersUsed});
}

}  // namespace velora
