/*
 * Maps a directory type to a base folder: the documents or configuration folder that the given
 * environment yields, or the running executable's folder, throwing when a user folder cannot be
 * found. An instance then appends the suite's fixed names and its component under such a base.
 */
#include "support/VlFolder.hpp"

#include "support/Exception.hpp"

#include <boost/dll/runtime_symbol_info.hpp>

#include <stdexcept>
#include <utility>

namespace velora {

VlFolder::VlFolder(std::string component) : component_(std::move(component)) {}

std::string VlFolder::vlFolder(DirectoryType type)
{
    return vlFolder(type, FolderEnvironment::ofProcess());
}

std::string VlFolder::vlFolder(DirectoryType type, const FolderEnvironment& environment)
{
    switch (type) {
    case eUSERDATA:
        if (auto folder = documentsFolder(environment)) {
            return *folder;
        }
        VELORA_THROW(Exception("Could not identify/create the user data directory or directory is not accessible."));
    case eUSERSETTINGS:
        if (auto folder = configFolder(environment)) {
            return *folder;
        }
        VELORA_THROW(
            Exception("Could not identify/create the user setting directory or directory is not accessible."));
    case ePROGRAM:
    case eAPPLICATION:
        // Throws Boost.System's system_error when the executable cannot be read.
        return boost::dll::program_location().parent_path().string();
    }
    // Reached for a type value that matches none of the four enumerators.
    throw std::runtime_error("Unknown directory type.");
}

boost::filesystem::path VlFolder::componentFolder(const std::string& base, const std::string& subFolder) const
{
    boost::filesystem::path folder(base);
    // Only these exact strings match: "/data/" still gets "Orvenna".
    if (base != "/data" && base != "/settings") {
        folder /= "Orvenna";
    }
    folder /= "Quillet";
    folder /= component_;
    if (!subFolder.empty()) {
        folder /= subFolder;
    }
    return folder;
}

}  // namespace velora
