#include "driver/WaveFiles.hpp"

#include "image/SamplePacking.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "support/FileDescriptor.hpp"

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

bool isInsideFolder(const fs::path& entry, const fs::path& folder)
{
    if (folder.empty()) {
        return false;
    }
    boost::system::error_code error;
    return fs::equivalent(entry.parent_path(), folder, error) && !error;
}

[[noreturn]] void cannotRead(const char* what, const std::string& path, const std::string& reason)
{
    VELORA_THROW(VLAWGCompilerException(std::string(what) + " '" + path + "' cannot be read: " + reason));
}

// Depth first in listing order: a sub-folder is walked where it is listed.
void collectFolder(const fs::path& folder, const fs::path& cacheDir, std::vector<std::string>& files)
{
    boost::system::error_code error;
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        boost::system::error_code statusError;
        if (fs::is_directory(entry.symlink_status(statusError))) {
            collectFolder(entry.path(), cacheDir, files);
        } else if (!isInsideFolder(entry.path(), cacheDir) && fs::is_regular_file(entry.status(statusError))) {
            files.push_back(entry.path().string());
        }
    }
    if (error) {
        cannotRead("waveform folder", folder.string(), error.message());
    }
}

}  // namespace

std::vector<std::string> collectWaveFiles(const std::vector<std::string>& paths, const fs::path& cacheDir,
                                          std::ostream& warnings)
{
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        boost::system::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            collectFolder(path, cacheDir, files);
        } else if (error || !fs::exists(status)) {
            warnings << "Warning: " << ErrorMessages::format(msg::kWaveformDoesNotExist, path) << "\n";
        } else if (!fs::is_regular_file(status)) {
            // A FIFO would block the compile, a device feed it without end.
            cannotRead("waveform file", path, "not a regular file");
        } else {
            files.push_back(path);
        }
    }
    return files;
}

std::string readRawWaveFile(const std::string& path, uint64_t maxBytes)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        cannotRead("waveform file", path, std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        cannotRead("waveform file", path, std::strerror(errno));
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
            cannotRead("waveform file", path, std::strerror(errno));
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
