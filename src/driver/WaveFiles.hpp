#pragma once

#include "image/Signal.hpp"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace velora {

// A wave file's wave name (its file name up to the last ".") and extension
// (from the last ".", the dot included; empty without one).
struct WaveFileName {
    std::string name;
    std::string extension;
};

WaveFileName splitWaveFileName(const std::string& path);

// The files to load for the given files and folders, in order: folders are
// walked recursively in listing order, leaving out the files directly inside
// the wave-file cache folder, anything but regular files, and symbolic links
// to folders (which could lead back up the tree); an entry that does not
// exist gets a "Warning: " line on `warnings` and is skipped. A folder that
// cannot be listed, and a named entry that is neither a folder nor a regular
// file, throw VLAWGCompilerException naming the path and the reason. Asks
// to stop (stopIfCancelled) at every entry of a folder.
std::vector<std::string> collectWaveFiles(const std::vector<std::string>& paths,
                                          const boost::filesystem::path& cacheDir, std::ostream& warnings);

// The whole content of a raw wave file. Only a regular file of at most
// maxBytes is read, its size checked before reading, so that neither a
// device, a FIFO nor a huge file can stall or exhaust the compile; any
// failure throws VLAWGCompilerException naming the path and the reason.
std::string readRawWaveFile(const std::string& path, uint64_t maxBytes);

// The one-channel signal of a raw 16-bit wave file's bytes: little-endian
// words holding a 14-bit sample above two marker bits. A last odd byte is
// ignored.
Signal decodeRawWave(const std::string& bytes);

}  // namespace velora
