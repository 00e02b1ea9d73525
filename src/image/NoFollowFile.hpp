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

// Puts a regular file holding `bytes` at `path`: written to a new file in the
// same folder and renamed over the old entry, so that a reader in another
// process sees the old content or the new, never a part, and a link or
// another non-regular entry of that name is replaced, never written
// through. False, with nothing changed, when it cannot be written whole.
bool replaceFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// The name of the file that the temporary file `fileName` was to replace,
// when it is one that replaceFileAtomically left (a process that died
// between writing and renaming).
std::optional<std::string> replacedByTemporary(const std::string& fileName);

}  // namespace velora
