#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velora {

class ElfReader;

// A converted wave as the disk cache returns it; all empty on a miss.
struct CachedWave {
    std::vector<uint8_t> markerBits;  // one entry per channel
    std::vector<double> data;
    std::vector<uint8_t> marker;  // one entry per element of data
};

// Keeps converted CSV waves on disk between compiles, keyed by the SHA-1 of
// the text file's content. Each wave is one small ELF file in the cache
// folder; the index file "index" lists them with their sizes and last use,
// and the least recently used are deleted when the total passes the limit.
//
// Off when the size limit is 0. Cache file paths are always derived from the
// digest, never taken from the index file, and only files named like cache
// files are ever deleted, so a damaged index cannot reach outside the folder.
class WaveDiskCache {
public:
    struct CacheEntry {
        std::string sourceName;
        std::string cachePath;  // recorded for the index file; never read back
        uint64_t size = 0;      // two bytes per sample, as the wave takes in the instrument
        int64_t lastUse = 0;    // seconds since 1970-01-01 UTC
        std::vector<uint32_t> digest;
        bool inUse = false;  // stored or found by this cache object; not saved

        template <typename Archive>
        void serialize(Archive& archive, const unsigned int /*version*/)
        {
            archive & sourceName & cachePath & size & lastUse & digest;
        }
    };

    using Index = std::map<std::vector<uint32_t>, CacheEntry>;
    // Seconds since 1970-01-01 UTC; the system clock unless a test sets one.
    using Clock = std::function<int64_t()>;

    WaveDiskCache(uint64_t sizeLimit, const std::filesystem::path& cacheDir, Clock clock = {});

    bool enabled() const noexcept { return enabled_; }
    uint64_t sizeLimit() const noexcept { return sizeLimit_; }
    uint64_t totalSize() const noexcept { return totalSize_; }
    const Index& index() const noexcept { return index_; }
    const std::filesystem::path& cacheDir() const noexcept { return cacheDir_; }
    const std::filesystem::path& indexFile() const noexcept { return indexFile_; }

    // The content digest of the file `sourceName`; empty when the cache is off.
    std::vector<uint32_t> fileDigest(const std::string& sourceName) const;

    // The wave cached for `digest`, or empty vectors. A cache file that can no
    // longer be used is deleted and its entry dropped.
    CachedWave loadCacheFile(const std::vector<uint32_t>& digest);

    // Records a converted wave, evicting older entries when the limit demands;
    // a wave that does not fit even then is not stored.
    void store(const std::string& sourceName, std::vector<uint32_t> digest, int channels,
               const std::vector<uint8_t>& markerBits, int playConfig, const std::vector<double>& data,
               const std::vector<uint8_t>& marker);

    // True when the cache file must not be used: unreadable, of another
    // format, inconsistent, or older than the source file it names.
    bool checkCacheFile(const std::string& cachePath) const;

    // Deletes the least recently used entries not in use until the total is
    // within the limit; true when it is.
    bool evict();

    void loadIndex();
    void saveIndex();
    // Forgets every entry and deletes the index file and every cache file in
    // the folder.
    void clear();

    // "csv" + the digest in hexadecimal + ".wave", inside the cache folder.
    std::filesystem::path cacheFilePath(const std::vector<uint32_t>& digest) const;
    static bool isCacheFileName(const std::string& fileName);

private:
    // The reader of a cache file that may be used; null otherwise.
    std::unique_ptr<ElfReader> openUsable(const std::string& cachePath) const;
    void drop(Index::iterator entry);
    int64_t now() const;

    Index index_;
    bool enabled_;
    uint64_t sizeLimit_;
    uint64_t totalSize_ = 0;
    std::filesystem::path cacheDir_;
    std::filesystem::path indexFile_;
    Clock clock_;
};

}  // namespace velora
