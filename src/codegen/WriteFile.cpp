#include "codegen/WriteFile.hpp"

#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"

#include <boost/filesystem/path.hpp>

#include <fstream>

namespace velora {

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(boost::filesystem::path(path).native(), std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        throw VLAWGCompilerException(ErrorMessages::format(msg::kCannotWriteFile, path));
    }
    file << text;
    file.close();
    // A full disk or a lost device shows only now; a file cut short must not
    // pass for a written one.
    if (file.fail()) {
        throw VLAWGCompilerException(ErrorMessages::format(msg::kCannotWriteFile, path));
    }
}

}  // namespace velora
