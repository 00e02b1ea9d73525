/*
 * Reads and replaces files without following symbolic links. A read opens one descriptor with
 * O_NOFOLLOW, checks through that same descriptor that it is a regular file, and reads it whole. A
 * write goes to a fresh mkstemp file beside the target, which is then renamed over the target. The
 * temporary name is the target's name, ".tmp" and six characters from mkstemp, and
 * replacedByTemporary recognises that shape so a leftover can be traced to the file it was to
 * replace.
 */
#include "image/NoFollowFile.hpp"

#include "support/FileDescriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace velora {

namespace {

// A temporary file is named for the file it replaces, this suffix and the
// characters mkstemp chooses.
constexpr char kTemporarySuffix[] = ".tmp";
// mkstemp requires the template to end in exactly six 'X' characters, so this count must stay 6.
constexpr std::size_t kTemporaryRandomChars = 6;

bool isRegular(int fd, struct stat& info)
{
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may put fewer bytes than asked, so the loop resumes at `done`; a signal
        // interruption retries, and an error or a zero-byte write fails.
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::filesystem::path temporaryPathPattern(const std::filesystem::path& path)
{
    return path.parent_path() / (path.filename().string() + kTemporarySuffix +
                                 std::string(kTemporaryRandomChars, 'X'));
}

}  // namespace

std::optional<RegularFileContent> readRegularFileNoFollow(const std::filesystem::path& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO for a writer; isRegular then rejects it.
    // O_CLOEXEC keeps the descriptor out of child processes.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || !isRegular(file.get(), info) ||
        static_cast<uint64_t>(info.st_size) > std::numeric_limits<std::size_t>::max() / 2) {
        return std::nullopt;
    }
    RegularFileContent content;
    content.lastWriteSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    content.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < content.bytes.size()) {
        const ssize_t got = ::read(file.get(), content.bytes.data() + done, content.bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        // A file that shrank after fstat ends early; the resize below trims the buffer to the
        // bytes actually read, and growth past st_size is not read.
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    content.bytes.resize(done);
    return content;
}

bool replaceFileAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    // mkstemp makes a new file of its own (O_EXCL), so no link is followed;
    // rename then replaces whatever entry has the name, a link included.
    std::string temporary = temporaryPathPattern(path).string();
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) {
        return false;
    }
    // Close comes before rename so a failure to flush is caught; if any step fails the temporary
    // is unlinked and the target is untouched.
    if (writeAll(file.get(), bytes) && file.close() && ::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

std::optional<std::string> replacedByTemporary(const std::string& fileName)
{
    // Tail is 4 + 6 = 10: for "index.tmpAb3xYz" (15 characters) the suffix starts at 5, ".tmp"
    // matches and "index" is returned. A name no longer than the tail would leave an empty target,
    // so it is refused.
    const std::size_t tail = sizeof kTemporarySuffix - 1 + kTemporaryRandomChars;
    if (fileName.size() <= tail) {
        return std::nullopt;
    }
    const std::size_t suffix = fileName.size() - tail;
    if (fileName.compare(suffix, sizeof kTemporarySuffix - 1, kTemporarySuffix) != 0) {
        return std::nullopt;
    }
    return fileName.substr(0, suffix);
}

}  // namespace velora
