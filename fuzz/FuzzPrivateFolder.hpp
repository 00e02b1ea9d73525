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

}  // namespace velora::fuzz
