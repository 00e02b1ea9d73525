#include "image/WaveDiskCache.hpp"

#include "image/BoundedTextIArchive.hpp"
#include "image/ElfReader.hpp"
#include "image/ElfWriter.hpp"
#include "image/FileDigest.hpp"
#include "image/NoFollowFile.hpp"
#include "support/Logging.hpp"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>

namespace velora {

namespace fs = std::filesystem;

// Samples are stored as the host's doubles; the cache files are little-endian.
static_assert(std::endian::native == std::endian::little, "the wave cache assumes a little-endian host");

namespace {

constexpr std::size_t kDigestWords = 5;
constexpr char kFormatTag[] = "3";
constexpr char kPrefix[] = "csv";
constexpr char kSuffix[] = ".wave";
constexpr char kIndexName[] = "index";

// Seconds since 1970-01-01 UTC, as the cache files' own times are read.
int64_t lastWriteSeconds(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw std::runtime_error("cannot read the last-write time of " + path.string());
    }
    return static_cast<int64_t>(info.st_mtim.tv_sec);
}

std::string text(std::string_view bytes) { return std::string(bytes); }

// Why the cache folder cannot be used, or null. A folder this process cannot
// write, or that someone else owns (and so could fill with files of their
// choosing), leaves the cache off: every lookup misses and the compile goes
// on without it.
const char* unusableFolder(const fs::path& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return "not a folder";
    }
    if (info.st_uid != ::geteuid()) {
        return "owned by another user";
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "not writable";
    }
    return nullptr;
}

// a + b, or nothing when the sum passes 64 bits.
std::optional<uint64_t> checkedSum(uint64_t a, uint64_t b)
{
    if (b > std::numeric_limits<uint64_t>::max() - a) {
        return std::nullopt;
    }
    return a + b;
}

}  // namespace

WaveDiskCache::WaveDiskCache(uint64_t sizeLimit, const fs::path& cacheDir, Clock clock)
    : enabled_(sizeLimit != 0), sizeLimit_(sizeLimit), cacheDir_(cacheDir), clock_(std::move(clock))
{
    if (!enabled_) {
        return;
    }
    std::error_code error;
    fs::create_directories(cacheDir_, error);
    if (error && error != std::errc::file_exists) {
        VELORA_LOG(logging::Severity::warning) << "Couldn't create waveform cache directory: " << error.message()
                                               << " (" << error.category().name() << ':' << error.value() << ")";
        enabled_ = false;
        return;
    }
    if (const char* problem = unusableFolder(cacheDir_)) {
        VELORA_LOG(logging::Severity::warning) << "Waveform cache directory not used: " << problem;
        enabled_ = false;
        return;
    }
    indexFile_ = cacheDir_ / kIndexName;
    loadIndex();
}

int64_t WaveDiskCache::now() const { return clock_ ? clock_() : static_cast<int64_t>(std::time(nullptr)); }

fs::path WaveDiskCache::cacheFilePath(const std::vector<uint32_t>& digest) const
{
    return cacheDir_ / (kPrefix + sha1ToHex(digest) + kSuffix);
}

bool WaveDiskCache::isCacheFileName(const std::string& fileName)
{
    const std::size_t prefix = sizeof kPrefix - 1;
    const std::size_t suffix = sizeof kSuffix - 1;
    if (fileName.size() != prefix + 8 * kDigestWords + suffix || !fileName.starts_with(kPrefix) ||
        !fileName.ends_with(kSuffix)) {
        return false;
    }
    return std::all_of(fileName.begin() + prefix, fileName.end() - suffix,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<uint32_t> WaveDiskCache::fileDigest(const std::string& sourceName) const
{
    return enabled_ ? fileSha1Words(sourceName) : std::vector<uint32_t>{};
}

std::unique_ptr<ElfReader> WaveDiskCache::openUsable(const std::string& cachePath) const
{
    std::optional<RegularFileContent> file = readRegularFileNoFollow(cachePath);
    if (!file) {
        return nullptr;
    }
    try {
        auto reader = std::make_unique<ElfReader>(std::move(file->bytes), cachePath);
        if (reader->getSection(".format").bytes() != kFormatTag) {
            return nullptr;
        }
        // Freshness is judged against the file the wave was converted from,
        // which for a shared content digest may be another file than the one
        // being looked up.
        const std::string source = text(reader->getSection(".file_name").bytes());
        if (file->lastWriteSeconds < lastWriteSeconds(source)) {
            return nullptr;
        }
        // A damaged or foreign file must not hand out a wave without channels
        // or with fewer marker bytes than samples.
        const std::size_t channels = reader->getSection(".marker_bits").bytes().size();
        const std::size_t samples = reader->getSection(".data").bytes().size() / sizeof(double);
        if (channels == 0 || reader->getSection(".marker").bytes().size() != samples) {
            return nullptr;
        }
        return reader;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Any file that cannot be read as this format, including an ELF file
        // of another class, is a miss; the wave is converted and stored again.
        return nullptr;
    }
}

bool WaveDiskCache::checkCacheFile(const std::string& cachePath) const { return openUsable(cachePath) == nullptr; }

void WaveDiskCache::drop(Index::iterator entry)
{
    // A file that cannot be deleted (another process's, a folder gone
    // read-only) only costs the space: its entry goes all the same.
    std::error_code ignored;
    fs::remove(cacheFilePath(entry->first), ignored);
    totalSize_ -= std::min(totalSize_, entry->second.size);
    index_.erase(entry);
}

CachedWave WaveDiskCache::loadCacheFile(const std::vector<uint32_t>& digest)
{
    CachedWave wave;
    if (!enabled_) {
        return wave;
    }
    const auto entry = index_.find(digest);
    if (entry == index_.end()) {
        return wave;
    }
    try {
        const std::unique_ptr<ElfReader> reader = openUsable(cacheFilePath(digest).string());
        if (!reader) {
            drop(entry);
            return wave;
        }
        entry->second.lastUse = now();
        entry->second.inUse = true;
        const std::string_view markerBits = reader->getSection(".marker_bits").bytes();
        const std::string_view data = reader->getSection(".data").bytes();
        const std::string_view marker = reader->getSection(".marker").bytes();
        wave.markerBits.assign(markerBits.begin(), markerBits.end());
        wave.data.resize(data.size() / sizeof(double));
        std::memcpy(wave.data.data(), data.data(), wave.data.size() * sizeof(double));
        wave.marker.assign(marker.begin(), marker.end());
    } catch (const std::bad_alloc&) {
        // Out of memory says nothing about the cache: its files stay, for
        // this process's next compile and for others sharing the folder.
        entry->second.inUse = false;
        throw;
    }
    return wave;
}

void WaveDiskCache::store(const std::string& sourceName, std::vector<uint32_t> digest, int channels,
                          const std::vector<uint8_t>& markerBits, int playConfig, const std::vector<double>& data,
                          const std::vector<uint8_t>& marker)
{
    if (!enabled_) {
        return;
    }
    // A new wave replaces an entry for the same content, so that entry's size
    // must not be counted twice.
    if (const auto old = index_.find(digest); old != index_.end()) {
        totalSize_ -= std::min(totalSize_, old->second.size);
        index_.erase(old);
    }
    const uint64_t size = 2 * static_cast<uint64_t>(data.size());
    const std::optional<uint64_t> total = checkedSum(totalSize_, size);
    if (!total) {
        return;
    }
    totalSize_ = *total;
    if (totalSize_ > sizeLimit_ && !evict()) {
        totalSize_ -= size;
        return;
    }

    const fs::path path = cacheFilePath(digest);
    ElfWriter writer(3);
    writer.addSection(kFormatTag, 1, ".format");
    writer.addSection(sourceName, ".file_name");
    const uint32_t channelCount = static_cast<uint32_t>(channels);
    writer.addSection(&channelCount, sizeof channelCount, ".channels");
    writer.addSection(markerBits.data(), markerBits.size(), ".marker_bits");
    writer.addSection(data.data(), data.size() * sizeof(double), ".data");
    writer.addSection(marker.data(), marker.size(), ".marker");
    writer.addSection(std::to_string(playConfig), ".config");
    // Other processes may read the folder meanwhile: a cache file appears
    // whole or not at all. One that cannot be written is not recorded.
    std::string image;
    if (!writer.write(image) || !replaceFileAtomically(path, image)) {
        totalSize_ -= size;
        return;
    }

    CacheEntry entry;
    entry.sourceName = sourceName;
    entry.cachePath = path.string();
    entry.size = size;
    entry.lastUse = now();
    entry.digest = digest;
    entry.inUse = true;
    index_[std::move(digest)] = std::move(entry);
    saveIndex();
}

bool WaveDiskCache::evict()
{
    std::vector<Index::iterator> oldestFirst;
    oldestFirst.reserve(index_.size());
    for (auto it = index_.begin(); it != index_.end(); ++it) {
        oldestFirst.push_back(it);
    }
    std::stable_sort(oldestFirst.begin(), oldestFirst.end(),
                     [](Index::iterator a, Index::iterator b) { return a->second.lastUse < b->second.lastUse; });
    for (Index::iterator entry : oldestFirst) {
        // A wave of this compile keeps its file, and so does everything newer.
        if (totalSize_ <= sizeLimit_ || entry->second.inUse) {
            break;
        }
        drop(entry);
    }
    saveIndex();
    return totalSize_ <= sizeLimit_;
}

void WaveDiskCache::loadIndex()
{
    if (!enabled_) {
        return;
    }
    if (const std::optional<RegularFileContent> file = readRegularFileNoFollow(indexFile_)) {
        std::istringstream in;
        try {
            in.str(std::string(file->bytes.begin(), file->bytes.end()));
            // No length in the index can exceed the index itself.
            BoundedTextIArchive archive(in, file->bytes.size());
            archive >> index_;
            for (auto& [digest, entry] : index_) {
                const std::optional<uint64_t> total = checkedSum(totalSize_, entry.size);
                if (digest.size() != kDigestWords || !total) {
                    throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception);
                }
                entry.inUse = false;
                totalSize_ = *total;
            }
        } catch (const std::exception& error) {
            // A stream over text in memory turns bad only when a read finds
            // no memory (its number parsing asks for some on first use); the
            // archive reports that as an unreadable index, which it is not.
            if (in.bad() || dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
                index_.clear();
                totalSize_ = 0;
                throw std::bad_alloc();
            }
            // Whatever the archive made of a damaged or foreign index.
            clear();
            return;
        }
    }
    if (totalSize_ > sizeLimit_) {
        evict();
    }
}

void WaveDiskCache::saveIndex()
{
    if (!enabled_ || index_.empty()) {
        return;
    }
    try {
        std::ostringstream out;
        {
            boost::archive::text_oarchive archive(out);
            archive << index_;
        }
        // Processes sharing the folder read the index while others write
        // it: a reader must see a whole index, the old or the new. The last
        // written wins; entries another process added meanwhile are lost
        // from the index, not from the folder, and are stored again when
        // next converted.
        (void)replaceFileAtomically(indexFile_, out.str());
    } catch (const std::bad_alloc&) {
        enabled_ = false;
    } catch (const boost::archive::archive_exception&) {
        // The index stays as it was.
    }
}

void WaveDiskCache::clear()
{
    index_.clear();
    totalSize_ = 0;
    std::error_code ignored;
    if (!indexFile_.empty()) {
        fs::remove(indexFile_, ignored);
    }
    std::vector<fs::path> cacheFiles;
    std::error_code listing;
    for (fs::directory_iterator it(cacheDir_, listing), end; !listing && it != end; it.increment(listing)) {
        const std::string name = it->path().filename().string();
        const std::optional<std::string> replaced = replacedByTemporary(name);
        if (isCacheFileName(name) || (replaced && (isCacheFileName(*replaced) || *replaced == kIndexName))) {
            cacheFiles.push_back(it->path());
        }
    }
    for (const fs::path& file : cacheFiles) {
        fs::remove(file, ignored);
    }
    fs::create_directories(cacheDir_, ignored);
}

}  // namespace velora
