/*
 * Gives each test a fresh, uniquely named folder under the system temporary directory, with
 * helpers to write and read whole files in it by name. The destructor deletes the folder and
 * everything in it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace velora::test {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the test ends.
class ImageTestFolder {
public:
    ImageTestFolder()
    {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("ordo-image-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~ImageTestFolder()
    {
        std::error_code ignored;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    ImageTestFolder(const ImageTestFolder&) = delete;
    ImageTestFolder& operator=(const ImageTestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // its path is returned.
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return file(name);
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

}  // namespace velora::test
