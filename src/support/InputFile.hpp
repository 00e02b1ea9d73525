#pragma once

#include <fstream>
#include <string>

namespace velora {

// Opens `path` for reading. The C library makes a stream's file record on
// the heap, and a stream it could not make for lack of memory throws
// std::bad_alloc: that must never read as a missing, unreadable or empty file.
std::ifstream openInputFile(const std::string& path, std::ios::openmode mode = std::ios::in);

}  // namespace velora
