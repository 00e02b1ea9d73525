#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velora {

// Files that the wave cache keeps in its folder are opened without following
// symbolic links and are used only when they are regular files: whoever can
// write the folder could otherwise plant a link that has the cache read, or
// overwrite, a file elsewhere, or a FIFO that stalls the compile.

struct RegularFileContent {
    std::vector<char> bytes;
    int64_t lastWriteSeconds = 0;  // since 1970-01-01 UTC, whole seconds
};

// The content of the regular file at `path`; nullopt when it is missing, a
// link, not a regular file, or cannot be read.
std::optional<RegularFileContent> readRegularFileNoFollow(const std::filesystem::path& path);

// Replaces the content of the file at `path` by `bytes`; a link or another
// non-regular entry of that name is removed first, never written through.
// False when the file cannot be written.
bool writeRegularFileNoFollow(const std::filesystem::path& path, const std::string& bytes);

}  // namespace velora
