#pragma once

// A folder of the fuzzer's own, made with mkdtemp once per process and removed
// at exit: the targets that read files write their inputs there and nowhere
// else.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace velora::fuzz {

class PrivateFolder {
public:
    PrivateFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ordo_fuzz_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `size` bytes to the file `name` inside the folder; its path.
    std::string write(const std::string& name, const void* data, std::size_t size) const
    {
        const std::string file = (path_ / name).string();
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data),
                                                                      static_cast<std::streamsize>(size));
        return file;
    }

private:
    std::filesystem::path path_;
};

inline const PrivateFolder& privateFolder()
{
    static const PrivateFolder folder;
    return folder;
}

// The JSON members of the compile settings that keep a compile inside the
// private folder: the user's folders (the default wave folder and the
// settings file that names it) are looked up under it, and the wave folder
// is the private folder, all of whose files are loaded when `loadWaves` is
// set.
inline std::string confinedSettingMembers(bool loadWaves)
{
    const std::string folder = privateFolder().path().string();
    if (::setenv("HOME", folder.c_str(), 1) != 0 || ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1) != 0) {
        std::abort();
    }
    // The path goes into JSON as it is, so it must need no escapes.
    for (const char c : folder) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            std::abort();
        }
    }
    std::string members = "\"wavepath\":\"" + folder + "\"";
    if (loadWaves) {
        members += ",\"waveforms\":null";
    }
    return members;
}

}  // namespace velora::fuzz
