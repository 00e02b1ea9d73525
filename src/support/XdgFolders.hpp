#pragma once

#include <functional>
#include <optional>
#include <string>

namespace velora {

// Where the user's folders come from: environment variables and the home
// folder of the account. Tests pass their own; normal use takes the process's.
struct FolderEnvironment {
    std::function<std::optional<std::string>(const std::string&)> variable;
    std::function<std::optional<std::string>()> accountHome;

    static FolderEnvironment ofProcess();
};

// Each returns an absolute path, or nothing when no home can be found. None of
// them creates a folder.
std::optional<std::string> homeFolder(const FolderEnvironment& environment);
// $XDG_CONFIG_HOME, else ~/.config.
std::optional<std::string> configFolder(const FolderEnvironment& environment);
// $XDG_DOCUMENTS_DIR, else the entry of user-dirs.dirs, else ~/Documents.
std::optional<std::string> documentsFolder(const FolderEnvironment& environment);

}  // namespace velora
