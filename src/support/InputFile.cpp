/*
 * Opens a read stream; an open that failed for lack of memory throws std::bad_alloc.
 */
#include "support/InputFile.hpp"

#include <cerrno>
#include <new>

namespace velora {

std::ifstream openInputFile(const std::string& path, std::ios::openmode mode)
{
    // Cleared first, so a stale ENOMEM is not read as this open's.
    errno = 0;
    std::ifstream in(path, mode);
    if (!in.is_open() && errno == ENOMEM) {
        throw std::bad_alloc();
    }
    return in;
}

}  // namespace velora
