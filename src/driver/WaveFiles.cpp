#include "driver/WaveFiles.hpp"

#include "image/SamplePacking.hpp"
#include "support/ErrorMessages.hpp"

#include <boost/filesystem/operations.hpp>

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

void collectFolder(const fs::path& folder, const fs::path& cacheDir, std::vector<std::string>& files)
{
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
        const fs::directory_entry& entry = *it;
        if (isInsideFolder(entry.path(), cacheDir)) {
            continue;
        }
        if (fs::is_regular_file(entry.status())) {
            files.push_back(entry.path().string());
        }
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
        } else {
            files.push_back(path);
        }
    }
    return files;
}

Signal decodeRawWave(const std::string& bytes)
{
    const std::size_t count = bytes.size() / 2;
    std::vector<double> samples;
    std::vector<uint8_t> markers;
    samples.reserve(count);
    markers.reserve(count);
    uint8_t markersUsed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const uint16_t word = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                    (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        samples.push_back(unpackSampleMasked(word));
        const uint8_t marker = unpackMarkerBits(word);
        markers.push_back(marker);
        markersUsed |= marker;
    }
    return Signal(std::move(samples), std::move(markers), std::vector<uint8_t>{markersUsed});
}

}  // namespace velora
