/*
 * Checks how VlFolder builds folder paths. componentFolder joins a base, a maker's folder, a
 * product folder, the component name and an optional sub path; the maker's folder is left out only
 * for the exact bases "/data" and "/settings". vlFolder resolves the user data and settings
 * folders from an injected FolderEnvironment under the XDG rules, falling back to HOME and then to
 * the account's home. It also reads the documents entry from user-dirs.dirs. A missing home, the
 * program folder and an unknown type each have a test of their own.
 */
#include "support/Exception.hpp"
#include "support/VlFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace velora {
namespace {

// Stands in for the process environment with two callables: a variable lookup that gives nullopt
// for any name not in the map, and one that returns the account home given here.
FolderEnvironment fakeEnvironment(std::map<std::string, std::string> variables,
                                  std::optional<std::string> accountHome = std::nullopt)
{
    // The map is captured by value, so the returned environment keeps its own copy after the
    // argument is gone.
    return {[variables](const std::string& name) -> std::optional<std::string> {
                const auto it = variables.find(name);
                return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
            },
            [accountHome] { return accountHome; }};
}

TEST(VlFolder, ComponentFolderLayout)
{
    const VlFolder atrium("Atrium");
    // A trailing slash on the base is dropped, so "/home/u/Documents/" gives the same path as the
    // form without it. An empty sub adds nothing after the component name.
    const struct {
        std::string base;
        std::string sub;
        std::string expected;
    } cases[] = {
        {"/home/u/Documents", "awg/waves", "/home/u/Documents/Orvenna/Quillet/Atrium/awg/waves"},
        {"/home/u/Documents", "", "/home/u/Documents/Orvenna/Quillet/Atrium"},
        {"/home/u/Documents/", "", "/home/u/Documents/Orvenna/Quillet/Atrium"},
        {"/data", "", "/data/Quillet/Atrium"},
        {"/settings", "x", "/settings/Quillet/Atrium/x"},
        // Only the exact container mounts leave out the maker's folder.
        {"/data/", "", "/data/Orvenna/Quillet/Atrium"},
        {"/Data", "", "/Data/Orvenna/Quillet/Atrium"},
        {"/settings2", "", "/settings2/Orvenna/Quillet/Atrium"},
    };
    // SCOPED_TRACE puts base and sub into any failure, since one loop checks every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base + " + " + c.sub);
        EXPECT_EQ(atrium.componentFolder(c.base, c.sub).string(), c.expected);
    }
}

TEST(VlFolder, UserFoldersFollowTheXdgRules)
{
    using Vars = std::map<std::string, std::string>;
    // HOME alone gives HOME/Documents and HOME/.config. XDG values count only when they are
    // absolute. An unset or empty HOME falls back to the account home.
    const struct {
        const char* name;
        Vars variables;
        std::optional<std::string> accountHome;
        std::string data;
        std::string settings;
    } cases[] = {
        {"home only", Vars{{"HOME", "/home/u"}}, std::nullopt, "/home/u/Documents", "/home/u/.config"},
        {"xdg variables",
         Vars{{"HOME", "/home/u"}, {"XDG_DOCUMENTS_DIR", "/docs"}, {"XDG_CONFIG_HOME", "/cfg"}},
         std::nullopt, "/docs", "/cfg"},
        {"relative xdg values are ignored",
         Vars{{"HOME", "/home/u"}, {"XDG_DOCUMENTS_DIR", "docs"}, {"XDG_CONFIG_HOME", "cfg"}}, std::nullopt,
         "/home/u/Documents", "/home/u/.config"},
        {"account home when HOME is unset", Vars{}, std::string("/var/lib/u"), "/var/lib/u/Documents",
         "/var/lib/u/.config"},
        {"account home when HOME is empty", Vars{{"HOME", ""}}, std::string("/var/lib/u"),
         "/var/lib/u/Documents", "/var/lib/u/.config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto environment = fakeEnvironment(c.variables, c.accountHome);
        EXPECT_EQ(VlFolder::vlFolder(VlFolder::eUSERDATA, environment), c.data);
        EXPECT_EQ(VlFolder::vlFolder(VlFolder::eUSERSETTINGS, environment), c.settings);
    }
}

TEST(VlFolder, DocumentsFromUserDirsFile)
{
    // The process id in the folder name keeps test processes running at the same time from writing
    // to the same file.
    const auto config = std::filesystem::temp_directory_path() / ("vlfolder-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(config);
    {
        // $HOME in the file stands for the environment's HOME, here "/home/u". For user data only
        // the XDG_DOCUMENTS_DIR line is expected to matter.
        std::ofstream file(config / "user-dirs.dirs");
        file << "# written by xdg-user-dirs-update\n"
             << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
             << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    }
    // XDG_CONFIG_HOME points at the temporary folder, which is where user-dirs.dirs is written.
    const auto environment = fakeEnvironment({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", config.string()}});
    EXPECT_EQ(VlFolder::vlFolder(VlFolder::eUSERDATA, environment), "/home/u/Dokumente");
    std::filesystem::remove_all(config);
}

TEST(VlFolder, MissingHomeKeepsItsFailureTexts)
{
    // With no variables and no account home, neither user folder can be resolved.
    const auto environment = fakeEnvironment({});
    const struct {
        VlFolder::DirectoryType type;
        const char* text;
    } cases[] = {
        {VlFolder::eUSERDATA, "Could not identify/create the user data directory or directory is not accessible."},
        {VlFolder::eUSERSETTINGS,
         "Could not identify/create the user setting directory or directory is not accessible."},
    };
    for (const auto& c : cases) {
        try {
            VlFolder::vlFolder(c.type, environment);
            // ADD_FAILURE rather than FAIL, so the loop goes on to check the other type.
            ADD_FAILURE() << "no exception for type " << c.type;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.text);
            EXPECT_EQ(e.code().value(), 0x8000);
            // describeException adds a "Source:" line naming VlFolder.cpp, so a test can tell
            // where the exception came from.
            EXPECT_NE(describeException(e).find("\nSource: src/support/VlFolder.cpp:"), std::string::npos);
        }
    }
}

TEST(VlFolder, ProgramFolderIsTheExecutablesFolder)
{
    const std::string program = VlFolder::vlFolder(VlFolder::ePROGRAM);
    EXPECT_EQ(program, VlFolder::vlFolder(VlFolder::eAPPLICATION));
    // On Linux /proc/self/exe links to the running binary, so its parent is the test executable's
    // folder.
    EXPECT_EQ(program, std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

TEST(VlFolder, UnknownTypeThrows)
{
    try {
        // The cast makes a DirectoryType value the function does not handle. It is refused with a
        // plain std::runtime_error, not an Exception.
        VlFolder::vlFolder(static_cast<VlFolder::DirectoryType>(4), fakeEnvironment({}));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown directory type.");
    }
}

}  // namespace
}  // namespace velora
