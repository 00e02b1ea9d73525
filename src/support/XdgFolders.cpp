/*
 * Resolves the user's home, configuration and documents folders from a FolderEnvironment, whose
 * variable and accountHome callbacks supply all outside data except the user-dirs.dirs file.
 * homeFolder tries HOME, then the account database entry. configFolder and documentsFolder each
 * fall back on homeFolder. documentsFolder also reads user-dirs.dirs in the config folder before
 * settling on ~/Documents. Every accepted path must pass isAbsolute, so an empty or relative value
 * counts as unset.
 */
#include "support/XdgFolders.hpp"

#include "support/InputFile.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace velora {

namespace {

bool isAbsolute(const std::optional<std::string>& path)
{
    // Rejects a missing value, an empty one, and any value not starting with '/', such as "docs"
    // or "~/x".
    return path && !path->empty() && path->front() == '/';
}

std::optional<std::string> passwdHome()
{
    // sysconf gives -1 when the limit is indeterminate, and 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r can return 0 yet leave result null when the uid has no entry, so both that and an
    // error code mean no home.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
        result->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(result->pw_dir);
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: a quoted "$HOME/..." or
// absolute path, as xdg-user-dirs writes it.
std::optional<std::string> userDirsEntry(const std::string& configHome, const std::string& home)
{
    std::ifstream file = openInputFile(configHome + "/user-dirs.dirs");
    // A line that finds no memory throws as such rather than ending the
    // file early; a file that cannot be read further keeps what came before.
    file.exceptions(std::ios::badbit);
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    std::string line;
    std::optional<std::string> found;
    for (;;) {
        try {
            if (!std::getline(file, line)) {
                break;
            }
        } catch (const std::ios_base::failure&) {
            break;
        }
        // A line is taken only if it starts with the key, has at least one character after it and
        // ends in a quote. The exact text XDG_DOCUMENTS_DIR=" is too short to pass.
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"') {
            continue;
        }
        // Strips the key and the closing quote, so XDG_DOCUMENTS_DIR="$HOME/Docs" gives
        // $HOME/Docs.
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Only $HOME standing alone or followed by '/' expands, not $HOMEX. With home /home/u,
        // $HOME/Docs becomes /home/u/Docs.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            value = home + value.substr(5);
        }
        if (isAbsolute(value)) {
            // A later valid line overrides an earlier one, so the last one wins.
            found = value;
        }
    }
    return found;
}

}  // namespace

FolderEnvironment FolderEnvironment::ofProcess()
{
    return {[](const std::string& name) -> std::optional<std::string> {
                // A variable that is set but empty comes back as an empty string, which isAbsolute
                // later rejects.
                const char* value = std::getenv(name.c_str());
                return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            },
            passwdHome};
}

std::optional<std::string> homeFolder(const FolderEnvironment& environment)
{
    if (auto home = environment.variable("HOME"); isAbsolute(home)) {
        return home;
    }
    if (auto home = environment.accountHome(); isAbsolute(home)) {
        return home;
    }
    return std::nullopt;
}

std::optional<std::string> configFolder(const FolderEnvironment& environment)
{
    // The XDG rules ignore a relative value.
    if (auto config = environment.variable("XDG_CONFIG_HOME"); isAbsolute(config)) {
        return config;
    }
    const auto home = homeFolder(environment);
    return home ? std::optional<std::string>(*home + "/.config") : std::nullopt;
}

std::optional<std::string> documentsFolder(const FolderEnvironment& environment)
{
    if (auto documents = environment.variable("XDG_DOCUMENTS_DIR"); isAbsolute(documents)) {
        return documents;
    }
    const auto home = homeFolder(environment);
    if (!home) {
        return std::nullopt;
    }
    if (const auto config = configFolder(environment)) {
        if (auto entry = userDirsEntry(*config, *home)) {
            return entry;
        }
    }
    return *home + "/Documents";
}

}  // namespace velora
