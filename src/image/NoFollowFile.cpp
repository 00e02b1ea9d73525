#include "image/NoFollowFile.hpp"

#include "support/FileDescriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace velora {

namespace {

bool isRegular(int fd, struct stat& info)
{
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// A non-blocking open, so that a FIFO cannot stall it; a link fails with ELOOP.
int openForWriting(const std::filesystem::path& path, int extraFlags)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | extraFlags, 0666);
}

}  // namespace

std::optional<RegularFileContent> readRegularFileNoFollow(const std::filesystem::path& path)
{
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
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    content.bytes.resize(done);
    return content;
}

bool writeRegularFileNoFollow(const std::filesystem::path& path, const std::string& bytes)
{
    int fd = openForWriting(path, 0);
    struct stat info {};
    if (fd >= 0 && !isRegular(fd, info)) {
        ::close(fd);
        fd = -1;
        errno = ELOOP;
    }
    if (fd < 0 && (errno == ELOOP || errno == ENXIO)) {
        // Not a file of the cache's own: put one in its place.
        if (::unlink(path.c_str()) != 0) {
            return false;
        }
        fd = openForWriting(path, O_EXCL);
    }
    FileDescriptor file(fd);
    if (file.get() < 0 || ::ftruncate(file.get(), 0) != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return file.close();
}

}  // namespace velora
