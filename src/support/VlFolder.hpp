#pragma once

#include "support/XdgFolders.hpp"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace velora {

// The per-component folders of the suite: a base folder of the user or the
// program, then "Orvenna", "Quillet" and the component's own folder. Looking a
// folder up never creates it.
class VlFolder {
public:
    enum DirectoryType : std::int32_t {
        eUSERDATA = 0,      // the user's documents folder
        eUSERSETTINGS = 1,  // the user's configuration folder
        ePROGRAM = 2,       // the folder of the running executable
        eAPPLICATION = 3,   // the same as ePROGRAM
    };

    explicit VlFolder(std::string component);

    // The base folder of the type. Throws velora::Exception when the user's
    // home cannot be found, std::runtime_error for an unknown type.
    static std::string vlFolder(DirectoryType type);
    static std::string vlFolder(DirectoryType type, const FolderEnvironment& environment);

    // base/Orvenna/Quillet/<component>/<subFolder>; the bases "/data" and
    // "/settings" (container mounts) leave out "Orvenna". An empty sub-folder
    // adds nothing.
    boost::filesystem::path componentFolder(const std::string& base, const std::string& subFolder) const;

    const std::string& component() const noexcept { return component_; }

private:
    std::string component_;
};

}  // namespace velora
