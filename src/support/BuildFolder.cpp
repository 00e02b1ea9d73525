/*
 * Turns the build-time ORDO_BUILD_FOLDER macro into path strings that are computed once on first
 * use. It also resolves relative source paths against that folder. The parent folder is derived
 * from the stripped build folder, so buildRoot depends on buildFolder's result.
 */
#include "support/BuildFolder.hpp"

#include "support/NeverDestroyed.hpp"

#include <filesystem>

#ifndef ORDO_BUILD_FOLDER
#error "ORDO_BUILD_FOLDER must name the folder the library is built from"
#endif

namespace velora {

namespace {

std::string withoutTrailingSeparators(std::string path)
{
    // Keeps a lone "/" intact: "/a/b//" becomes "/a/b", while "/" stays "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool isAbsolute(const std::string& path)
{
    // Windows forms ("\\share", "C:...") may still arrive in paths recorded
    // elsewhere; they are never relative to this build.
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

}  // namespace

const std::string& buildFolder()
{
    static const NeverDestroyed<std::string> folder{withoutTrailingSeparators(ORDO_BUILD_FOLDER)};
    return *folder;
}

const std::string& buildRoot()
{
    static const NeverDestroyed<std::string> root{[] {
        const std::string& folder = buildFolder();
        const auto cut = folder.find_last_of('/');
        // No separator, or only the leading one (e.g. "/build"), gives an empty root;
        // "/src/lib/build" gives "/src/lib".
        return cut == std::string::npos || cut == 0 ? std::string() : folder.substr(0, cut);
    }()};
    return *root;
}

std::string relativeToBuildFolder(const std::string& sourcePath)
{
    if (sourcePath.empty() || isAbsolute(sourcePath)) {
        return sourcePath;
    }
    // lexically_normal folds ".." without touching the disk, so "../x" under "/r/b" gives "/r/x".
    auto resolved = (std::filesystem::path(buildFolder()) / sourcePath).lexically_normal();
    // Normalising "sub/." leaves "sub/", hence the second strip.
    return withoutTrailingSeparators(resolved.generic_string());
}

}  // namespace velora
