/*
 * Exercises the waveform file helpers against real files. The tests split names at the last dot,
 * decode raw sample words and walk folders to collect files. They also read raw files under a size
 * limit and check the exact messages for refusals. The WaveFolder fixture builds a fresh temporary
 * tree for each test and removes it afterwards. Permission failures are checked through a forked
 * child that drops root's rights, because root can read any folder.
 */
#include "driver/WaveFiles.hpp"

#include "support/Exception.hpp"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace velora {
namespace {

namespace fs = boost::filesystem;

TEST(WaveFiles, NameAndExtensionFromTheLastDot)
{
    const struct {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/w/a.csv", "a", ".csv"},       {"/w/a.b.wave", "a.b", ".wave"}, {"/w.d/noext", "noext", ""},
        {"/w/.bin", "", ".bin"},         {"A.CSV", "A", ".CSV"},          {"/w/x.", "x", "."},
    };
    for (const auto& c : cases) {
        const WaveFileName file = splitWaveFileName(c.path);
        EXPECT_EQ(file.name, c.name) << c.path;
        EXPECT_EQ(file.extension, c.extension) << c.path;
    }
}

TEST(WaveFiles, RawWordsAreFourteenBitSamplesAboveTwoMarkerBits)
{
    // 0x7FFC, 0x0000, 0x8000, 0x0005 and one odd byte.
    const std::string bytes("\xfc\x7f\x00\x00\x00\x80\x05\x00\x11", 9);
    // Nine bytes give four words because the odd trailing byte is dropped. 0x7FFC keeps 32764,
    // which is divided by 32767. 0x8000 gives −32768/32767, slightly below −1. 0x0005 loses its
    // low bits to the marker and reads as 4.
    const Signal signal = decodeRawWave(bytes);
    EXPECT_EQ(signal.length, 4u);
    EXPECT_EQ(signal.channels, 1);
    EXPECT_FALSE(signal.reserveOnly);
    EXPECT_EQ(signal.data, (std::vector<double>{32764 / 32767.0, 0.0, -32768 / 32767.0, 4 / 32767.0}));
    EXPECT_EQ(signal.marker, (std::vector<uint8_t>{0, 0, 0, 1}));
    // The expectations fit markerBits being the OR of every word's low two bits. Here that is 1,
    // from 0x0005 alone. Below, words 3 and 2 give 3 | 2 = 3, and word 4 gives 0.
    EXPECT_EQ(signal.markerBits, (std::vector<uint8_t>{1}));

    EXPECT_EQ(decodeRawWave(std::string("\x03\x00\x02\x00\x01", 5)).length, 2u);
    EXPECT_EQ(decodeRawWave(std::string("\x03\x00\x02\x00", 4)).markerBits, (std::vector<uint8_t>{3}));
    EXPECT_EQ(decodeRawWave(std::string("\x04\x00", 2)).markerBits, (std::vector<uint8_t>{0}));
    const Signal empty = decodeRawWave("");
    EXPECT_EQ(empty.length, 0u);
    EXPECT_TRUE(empty.data.empty());
}

class WaveFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random suffix keeps concurrent runs from sharing a folder.
        root = fs::temp_directory_path() / fs::unique_path("ordo-waves-%%%%-%%%%");
        fs::create_directories(root / "sub");
        fs::create_directories(root / "cache" / "deeper");
        // Only a.csv and b.wave look like waveforms by name. The cache files test which folder is
        // skipped.
        for (const char* file : {"a.csv", "sub/b.wave", "cache/index", "cache/deeper/kept.csv"}) {
            std::ofstream(root / file) << "0\n";
        }
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(WaveFolder, FoldersAreWalkedWithoutTheCacheFolderItself)
{
    std::ostringstream warnings;
    // The cache path is given with "sub/.." in it, so the walk must compare folders after
    // resolving the path. Only files directly inside cache are left out: cache/deeper is still
    // walked.
    std::vector<std::string> files = collectWaveFiles({root.string()}, root / "sub" / ".." / "cache", warnings);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{(root / "a.csv").string(), (root / "cache/deeper/kept.csv").string(),
                                              (root / "sub/b.wave").string()}));
    EXPECT_EQ(warnings.str(), "");

    // With no cache folder, all four files count, including "index", which has no extension.
    EXPECT_EQ(collectWaveFiles({root.string()}, "", warnings).size(), 4u);
}

// The message of the exception `read` throws; empty when it throws none.
std::string failure(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Exception& e) {
        return e.message();
    }
    return "";
}

// failure() with the rights of an ordinary user: as root, in a child process
// that gives them up, since root reads every folder.
std::string failureAsOrdinaryUser(const std::function<void()>& read)
{
    // A non-root user is already refused, so no child process is needed.
    if (::geteuid() != 0) {
        return failure(read);
    }
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        return "";
    }
    // Forking before setuid leaves the test process itself with its rights, so later tests and
    // TearDown can still delete the tree.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The child sends back either the message or a marker text that will not match the
        // expected message.
        const std::string text = ::setuid(65534) == 0 ? failure(read) : "setuid failed";
        // The exit status tells the parent whether the whole message arrived.
        const ssize_t written = ::write(pipeEnds[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char block[256];
    // The parent closed its write end earlier, so read returns 0 once the child exits, which ends
    // this loop.
    for (ssize_t got; (got = ::read(pipeEnds[0], block, sizeof block)) > 0;) {
        text.append(block, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The parent reaps the child so no zombie is left behind. A child that crashed or wrote short
    // fails the test here, not just by a wrong message.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return text;
}

TEST_F(WaveFolder, AFolderThatCannotBeListedIsNamedWithTheReason)
{
    fs::create_directories(root / "sub" / "locked");
    // no_perms makes listing fail for anyone but root, which is why the helper drops root's
    // rights.
    fs::permissions(root / "sub" / "locked", fs::no_perms);
    std::ostringstream warnings;
    // The error names the locked subfolder, not the root that was passed in. The reason is the
    // system's error text.
    EXPECT_EQ(failureAsOrdinaryUser([&] { collectWaveFiles({root.string()}, "", warnings); }),
              "waveform folder '" + (root / "sub" / "locked").string() + "' cannot be read: Permission denied");
    // The permissions are restored so TearDown's remove_all can enter and delete the folder.
    // EXPECT_EQ does not return early, so this line always runs.
    fs::permissions(root / "sub" / "locked", fs::owner_all);
}

TEST_F(WaveFolder, OnlyRegularFilesAreTakenAndLinkedFoldersAreNotEntered)
{
    // A link back up the tree would otherwise be walked without end.
    fs::create_directory_symlink(root, root / "sub" / "up");
    // The link target is a device, so walking the folder must neither take it nor read it.
    fs::create_symlink("/dev/zero", root / "zero.bin");
    ASSERT_EQ(::mkfifo((root / "fifo.csv").c_str(), 0600), 0);
    fs::create_symlink(root / "a.csv", root / "sub" / "linked.csv");

    std::ostringstream warnings;
    // The directory link "up" is not followed, so the tree is walked once. The FIFO and the device
    // link are skipped without a warning. A link to a regular file is taken under the link's own
    // path.
    std::vector<std::string> files = collectWaveFiles({root.string()}, root / "cache", warnings);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{(root / "a.csv").string(), (root / "cache/deeper/kept.csv").string(),
                                              (root / "sub/b.wave").string(), (root / "sub/linked.csv").string()}));

    // Named outright, they are refused.
    for (const char* name : {"zero.bin", "fifo.csv"}) {
        const std::string path = (root / name).string();
        // When named directly rather than found by a walk, these entries raise an exception
        // instead of being skipped.
        EXPECT_EQ(failure([&] { collectWaveFiles({path}, "", warnings); }),
                  "waveform file '" + path + "' cannot be read: not a regular file");
    }
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(WaveFolder, RawFilesAreReadOnlyWhenRegularAndWithinTheLimit)
{
    std::ofstream(root / "w.bin", std::ios::binary) << std::string("\x01\x02\x03\x04\x05", 5);
    const std::string path = (root / "w.bin").string();
    // The limit is inclusive: 5 bytes pass a limit of 5, and one byte less in the limit is
    // refused.
    EXPECT_EQ(readRawWaveFile(path, 5), std::string("\x01\x02\x03\x04\x05", 5));
    EXPECT_EQ(failure([&] { readRawWaveFile(path, 4); }),
              "waveform file '" + path +
                  "' cannot be read: its 5 bytes are more than the largest image the target accepts (4 bytes)");

    // Neither a device nor a FIFO is read: one would never end, the other
    // would wait for a writer.
    fs::create_symlink("/dev/zero", root / "zero.bin");
    ASSERT_EQ(::mkfifo((root / "fifo.bin").c_str(), 0600), 0);
    for (const char* name : {"zero.bin", "fifo.bin"}) {
        const std::string special = (root / name).string();
        // UINT64_MAX rules out the size check, so only the file-type test can refuse these.
        EXPECT_EQ(failure([&] { readRawWaveFile(special, UINT64_MAX); }),
                  "waveform file '" + special + "' cannot be read: not a regular file");
    }
    const std::string missing = (root / "gone.bin").string();
    // A missing file reports the system's error text after the common prefix.
    EXPECT_EQ(failure([&] { readRawWaveFile(missing, UINT64_MAX); }),
              "waveform file '" + missing + "' cannot be read: No such file or directory");
}

TEST_F(WaveFolder, MissingEntriesWarnAndFilesKeepTheirOrder)
{
    std::ostringstream warnings;
    const std::string missing = (root / "nothere.csv").string();
    const std::string file = (root / "sub/b.wave").string();
    // Named files come back in the order given, not sorted. A missing entry is dropped from the
    // list.
    EXPECT_EQ(collectWaveFiles({file, missing, (root / "a.csv").string()}, "", warnings),
              (std::vector<std::string>{file, (root / "a.csv").string()}));
    // Each missing entry writes one warning line and does not raise an exception.
    EXPECT_EQ(warnings.str(), "Warning: waveform '" + missing + "' does not exist\n");
}

}  // namespace
}  // namespace velora
