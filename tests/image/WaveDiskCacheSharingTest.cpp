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
#include <fstream>
#include <iostream>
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

// What one process did and saw go wrong.
struct Counts {
    long rounds = 0;   // caches opened, each as a compile opens one
    long lookups = 0;  // shared waves found in the cache
    long cleared = 0;  // rounds that found the cache cleared
    long wrong = 0;    // waves handed out for another source
};

Counts runProcess(const fs::path& folder, const std::vector<std::string>& sources, int process, double seconds)
{
    const fs::path cacheDir = folder / "cache";
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Counts counts;
    bool warm = false;
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        WaveDiskCache cache(uint64_t{1} << 30, cacheDir);
        ++counts.rounds;
        // Once the shared waves are in, no index is ever empty again unless
        // someone cleared the cache: nothing is evicted under this limit.
        if (warm && cache.index().empty()) {
            ++counts.cleared;
        }
        for (int s = 0; s < kSharedWaves; ++s) {
            const std::vector<uint32_t> digest = fileSha1Words(sources[s]);
            const CachedWave found = cache.loadCacheFile(digest);
            const std::vector<double> expected = samplesOf(s);
            if (found.data.empty()) {
                cache.store(sources[s], digest, 1, {0}, 0, expected, std::vector<uint8_t>(expected.size(), 0));
            } else {
                ++counts.lookups;
                counts.wrong += found.data != expected ? 1 : 0;
            }
        }
        const int own = kSharedWaves + process * kOwnWaves + round % kOwnWaves;
        const std::vector<double> samples = samplesOf(own);
        cache.store(sources[static_cast<std::size_t>(own)], fileSha1Words(sources[static_cast<std::size_t>(own)]),
                    1, {0}, 0, samples, std::vector<uint8_t>(samples.size(), 0));
        warm = warm || round >= 1;
    }
    return counts;
}

// A child's counts go back through a file of its own.
fs::path countsFile(const fs::path& folder, int process) { return folder / ("counts" + std::to_string(process)); }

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
            const Counts c = runProcess(folder.path(), sources, p, seconds);
            std::ofstream(countsFile(folder.path(), p)) << c.rounds << ' ' << c.lookups << ' ' << c.cleared << ' '
                                                        << c.wrong << '\n';
            ::_exit(0);
        }
        children.push_back(child);
    }
    Counts total;
    for (int p = 0; p < kProcesses; ++p) {
        int status = 0;
        ASSERT_EQ(::waitpid(children[static_cast<std::size_t>(p)], &status, 0), children[static_cast<std::size_t>(p)]);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        Counts c;
        std::ifstream(countsFile(folder.path(), p)) >> c.rounds >> c.lookups >> c.cleared >> c.wrong;
        total.rounds += c.rounds;
        total.lookups += c.lookups;
        total.cleared += c.cleared;
        total.wrong += c.wrong;
    }
    std::cout << kProcesses << " processes, " << seconds << " s: " << total.rounds << " caches opened, "
              << total.lookups << " waves found, " << total.cleared << " times the cache was found cleared, "
              << total.wrong << " wrong waves\n";
    EXPECT_GT(total.rounds, 0);
    EXPECT_EQ(total.wrong, 0) << "a process was handed another source's wave";
    EXPECT_EQ(total.cleared, 0) << "a process found the cache cleared";
}

}  // namespace
}  // namespace velora
