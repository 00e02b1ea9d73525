// Several processes sharing one cache folder, as concurrent compiles do: none
// may ever see another's half-written index (which would clear the whole
// cache), and none may be handed a wave other than the one it stored.
//
// ORDO_CACHE_SHARING_SECONDS sets how long the processes run (default 2);
// bench/wave_cache_sharing.sh runs it for a minute.

#include "image/FileDigest.hpp"
#include "image/WaveDiskCache.hpp"

#include "ImageTestFolder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace velora {
namespace {

namespace fs = std::filesystem;

constexpr int kProcesses = 8;
constexpr int kSharedWaves = 6;
// Waves each process stores under contents of its own, so that the index is
// rewritten all the time.
constexpr int kOwnWaves = 40;

// The samples stored for a source: fixed by its number, so that a wave handed
// out for the wrong source shows.
std::vector<double> samplesOf(int source)
{
    return std::vector<double>(static_cast<std::size_t>(500 + source), source / 1000.0);
}

// Exit codes of a process: what it saw go wrong.
enum Failure { kNone = 0, kWrongWave = 1, kIndexCleared = 2 };

int runProcess(const fs::path& folder, const std::vector<std::string>& sources, int process, double seconds)
{
    const fs::path cacheDir = folder / "cache";
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int failures = kNone;
    bool warm = false;
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        WaveDiskCache cache(uint64_t{1} << 30, cacheDir);
        // Once the shared waves are in, no index is ever empty again unless
        // someone cleared the cache: nothing is evicted under this limit.
        if (warm && cache.index().empty()) {
            failures |= kIndexCleared;
        }
        for (int s = 0; s < kSharedWaves; ++s) {
            const std::vector<uint32_t> digest = fileSha1Words(sources[s]);
            const CachedWave found = cache.loadCacheFile(digest);
            const std::vector<double> expected = samplesOf(s);
            if (found.data.empty()) {
                cache.store(sources[s], digest, 1, {0}, 0, expected, std::vector<uint8_t>(expected.size(), 0));
            } else if (found.data != expected) {
                failures |= kWrongWave;
            }
        }
        const int own = kSharedWaves + process * kOwnWaves + round % kOwnWaves;
        const std::vector<double> samples = samplesOf(own);
        cache.store(sources[static_cast<std::size_t>(own)], fileSha1Words(sources[static_cast<std::size_t>(own)]),
                    1, {0}, 0, samples, std::vector<uint8_t>(samples.size(), 0));
        warm = warm || round >= 1;
    }
    return failures;
}

TEST(WaveDiskCacheSharing, ProcessesSharingAFolderNeverClearItNorGetAnotherWave)
{
    const char* configured = std::getenv("ORDO_CACHE_SHARING_SECONDS");
    const double seconds = configured != nullptr ? std::atof(configured) : 2.0;
    test::ImageTestFolder folder;
    std::vector<std::string> sources;
    for (int s = 0; s < kSharedWaves + kProcesses * kOwnWaves; ++s) {
        sources.push_back(folder.write("wave" + std::to_string(s) + ".csv", "content " + std::to_string(s) + "\n"));
    }
    // The sources must be older than any cache file made from them.
    for (const std::string& source : sources) {
        fs::last_write_time(source, fs::last_write_time(source) - std::chrono::seconds(10));
    }

    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(runProcess(folder.path(), sources, p, seconds));
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status) & kWrongWave, 0) << "a process was handed another source's wave";
        EXPECT_EQ(WEXITSTATUS(status) & kIndexCleared, 0) << "a process found the cache cleared";
    }
}

}  // namespace
}  // namespace velora
