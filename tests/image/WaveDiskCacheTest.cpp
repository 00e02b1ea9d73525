/*
 * Checks WaveDiskCache, which keeps converted waves as ELF files named csv plus the source
 * content's SHA-1 in hex plus .wave, together with an index from digest to entry. Each test opens
 * a cache with a size limit and the fixture's clock, stores waves with store, and reads them back
 * with loadCacheFile in a later open, as the next compile would. The tests cover a cache that
 * stays off, misses for each kind of unusable file, and least-recently-used eviction that spares
 * entries looked up or stored by the open cache. They also cover how damaged, crafted or symlinked
 * index and cache files are handled.
 */
#include "image/ElfReader.hpp"
#include "image/ElfWriter.hpp"
#include "image/FileDigest.hpp"
#include "image/WaveDiskCache.hpp"

#include "ImageTestFolder.hpp"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace velora {
namespace {

namespace fs = std::filesystem;
using test::ImageTestFolder;

// A wave of `samples` samples on one channel; its cache size is 2 * samples.
struct Wave {
    // Its size is passed to store as the channel count.
    std::vector<uint8_t> markerBits;
    std::vector<double> data;
    std::vector<uint8_t> marker;
};

// One marker-bits byte and a marker of 1 on every sample; oneChannel(30) is what the eviction
// tests count as 60 bytes.
Wave oneChannel(std::size_t samples, double value = 0.25)
{
    return {{1}, std::vector<double>(samples, value), std::vector<uint8_t>(samples, 1)};
}

class WaveDiskCacheTest : public ::testing::Test {
protected:
    fs::path cacheDir() const { return folder.path() / "cache"; }

    WaveDiskCache open(uint64_t limit) const
    {
        // The lambda reads the fixture's clock on each call, so a test that assigns clock between
        // stores sees that value as the entry's lastUse.
        return WaveDiskCache(limit, cacheDir(), [this] { return clock; });
    }

    // A source file with distinct content, so that it gets its own digest.
    std::string source(const std::string& name, const std::string& content) const
    {
        return folder.write(name, content);
    }

    static void store(WaveDiskCache& cache, const std::string& sourceName, const Wave& wave, int playConfig = 0)
    {
        // The digest comes from the source's content, so files with equal content share one key.
        cache.store(sourceName, fileSha1Words(sourceName), static_cast<int>(wave.markerBits.size()), wave.markerBits,
                    playConfig, wave.data, wave.marker);
    }

    static void age(const fs::path& path, int seconds)
    {
        // Moves the modification time back, so a file can be made older than its source or a
        // source older than its cache file.
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(seconds));
    }

    ImageTestFolder folder;
    // Tests assign this to set the lastUse of the entries stored or looked up next.
    int64_t clock = 1000;
};

TEST_F(WaveDiskCacheTest, OffWithoutSizeLimit)
{
    const std::string csv = source("a.csv", "0.5\n");
    // A limit of 0 turns the cache off: no digest is computed, nothing is stored or found, and no
    // folder is created.
    WaveDiskCache cache = open(0);
    EXPECT_FALSE(cache.enabled());
    EXPECT_TRUE(cache.fileDigest(csv).empty());
    store(cache, csv, oneChannel(4));
    EXPECT_TRUE(cache.loadCacheFile(fileSha1Words(csv)).data.empty());
    EXPECT_TRUE(cache.index().empty());
    EXPECT_FALSE(fs::exists(cacheDir()));
}

TEST_F(WaveDiskCacheTest, FolderThatCannotBeMadeLeavesTheCacheOff)
{
    const std::string blocker = folder.write("blocker", "a file, not a folder");
    const std::string csv = source("a.csv", "0.5\n");
    // The folder path runs through a regular file, so the folder cannot be created and the cache
    // stays off.
    WaveDiskCache cache(1000, fs::path(blocker) / "cache");
    EXPECT_FALSE(cache.enabled());
    store(cache, csv, oneChannel(4));
    EXPECT_TRUE(cache.index().empty());
}

// Whoever owns the folder could fill it with files of their choosing, and a
// folder that cannot be written would fail every store: the cache stays off
// and the compile goes on without it.
TEST_F(WaveDiskCacheTest, FolderOfAnotherOwnerOrWithoutWriteAccessLeavesTheCacheOff)
{
    const std::string csv = source("a.csv", "0.5\n");
    fs::create_directories(cacheDir());
    // Root can write to any folder, so as root the test hands the folder to another owner;
    // otherwise it takes away write access.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(cacheDir().c_str(), 4321, 4321), 0);
    } else {
        fs::permissions(cacheDir(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    WaveDiskCache cache = open(1000);
    EXPECT_FALSE(cache.enabled());
    store(cache, csv, oneChannel(4));
    EXPECT_TRUE(cache.loadCacheFile(fileSha1Words(csv)).data.empty());
    EXPECT_TRUE(fs::is_empty(cacheDir()));
    fs::permissions(cacheDir(), fs::perms::owner_all);
}

// Another process (or a disk that filled up) may leave a cache file short;
// whatever its length, it is a miss and goes.
TEST_F(WaveDiskCacheTest, TruncatedCacheFileIsAMissAndIsDropped)
{
    const std::string csv = source("a.csv", "0.5\n");
    const std::vector<uint32_t> digest = fileSha1Words(csv);
    // The cache file name is csv, then the digest as lowercase hex, then .wave.
    const fs::path cacheFile = cacheDir() / ("csv" + sha1ToHex(digest) + ".wave");
    {
        WaveDiskCache cache = open(100000);
        store(cache, csv, oneChannel(1000));
    }
    const std::string whole = ImageTestFolder::read(cacheFile.string());
    // 1000 samples of 8 bytes alone exceed 8000 bytes, so every kept length below cuts into real
    // content.
    ASSERT_GT(whole.size(), 8000u);
    for (const std::size_t kept : {std::size_t{0}, std::size_t{4}, std::size_t{52}, std::size_t{200},
                                   whole.size() / 2, whole.size() - 200, whole.size() - 1}) {
        SCOPED_TRACE(kept);
        {
            // The stream closes at the end of the block, so the cut file is on disk before the
            // cache opens.
            std::ofstream(cacheFile, std::ios::binary) << whole.substr(0, kept);
        }
        WaveDiskCache cache = open(100000);
        // Opening still lists the entry; only the lookup finds the file short, deletes it and
        // drops the entry.
        ASSERT_EQ(cache.index().count(digest), 1u);
        EXPECT_TRUE(cache.loadCacheFile(digest).data.empty());
        EXPECT_FALSE(fs::exists(cacheFile));
        EXPECT_EQ(cache.index().count(digest), 0u);
    }
}

// Files appear whole through a rename; no temporary file stays behind.
TEST_F(WaveDiskCacheTest, CacheFilesAndIndexAreReplacedWhole)
{
    const std::string csv = source("a.csv", "0.5\n");
    WaveDiskCache cache = open(100000);
    // Storing the same content twice replaces the cache file. The folder then holds only that file
    // and the index with no temporary left behind, and the second wave is the one read back.
    store(cache, csv, oneChannel(10));
    store(cache, csv, oneChannel(20, 0.5));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cacheDir())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"csv" + sha1ToHex(fileSha1Words(csv)) + ".wave", "index"}));
    EXPECT_EQ(open(100000).loadCacheFile(fileSha1Words(csv)).data, oneChannel(20, 0.5).data);
}

TEST_F(WaveDiskCacheTest, StoredWaveIsFoundByTheNextCompile)
{
    const std::string csv = source("a.csv", "0.5,0.25\n");
    // Two channels with six samples in all, stored with play configuration -1; the size is 12, two
    // per sample, as with oneChannel.
    const Wave wave{{1, 2}, {0.5, -0.25, 1.0, -1.0, 0.125, 0.0}, {1, 2, 0, 2, 1, 0}};
    {
        WaveDiskCache first = open(1000);
        ASSERT_TRUE(first.enabled());
        EXPECT_EQ(first.fileDigest(csv), fileSha1Words(csv));
        store(first, csv, wave, -1);
        EXPECT_EQ(first.totalSize(), 12u);
    }
    const std::vector<uint32_t> digest = fileSha1Words(csv);
    const fs::path cacheFile = cacheDir() / ("csv" + sha1ToHex(digest) + ".wave");
    ASSERT_TRUE(fs::exists(cacheFile));
    EXPECT_TRUE(fs::exists(cacheDir() / "index"));

    // The later clock shows that loadCacheFile, not opening, marks the entry in use and sets its
    // lastUse.
    clock = 2000;
    WaveDiskCache second = open(1000);
    EXPECT_EQ(second.totalSize(), 12u);
    ASSERT_EQ(second.index().count(digest), 1u);
    EXPECT_FALSE(second.index().at(digest).inUse);
    const CachedWave cached = second.loadCacheFile(digest);
    EXPECT_EQ(cached.markerBits, wave.markerBits);
    EXPECT_EQ(cached.data, wave.data);
    EXPECT_EQ(cached.marker, wave.marker);
    const WaveDiskCache::CacheEntry& entry = second.index().at(digest);
    EXPECT_TRUE(entry.inUse);
    EXPECT_EQ(entry.lastUse, 2000);
    EXPECT_EQ(entry.sourceName, csv);
    EXPECT_EQ(entry.digest, digest);
    EXPECT_EQ(entry.size, 12u);

    // The cache file's own layout, read with the image reader.
    ElfReader reader(cacheFile.string());
    // The cache file is an ELF of type 3 with no segments and one section per field; .format holds
    // the text 3 and .config the play configuration as text.
    EXPECT_EQ(reader.header().type, 3);
    EXPECT_TRUE(reader.segments().empty());
    EXPECT_EQ(reader.getSection(".format").bytes(), "3");
    EXPECT_EQ(reader.getSection(".file_name").bytes(), csv);
    EXPECT_EQ(reader.getSection(".channels").bytes(), std::string_view("\x02\0\0\0", 4));
    EXPECT_EQ(reader.getSection(".data").bytes().size(), 6 * sizeof(double));
    EXPECT_EQ(reader.getSection(".config").bytes(), "-1");
}

TEST_F(WaveDiskCacheTest, UnknownDigestIsAMiss)
{
    WaveDiskCache cache = open(1000);
    // A digest the index never held is a miss with data, marker and markerBits all empty.
    const CachedWave cached = cache.loadCacheFile({1, 2, 3, 4, 5});
    EXPECT_TRUE(cached.data.empty() && cached.marker.empty() && cached.markerBits.empty());
}

// Every way a cache file can be unusable ends the same: the file is deleted,
// the entry dropped, and the wave is converted and stored again.
TEST_F(WaveDiskCacheTest, UnusableCacheFilesAreMisses)
{
    const std::string elf64("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16);
    struct Case {
        const char* what;
        std::function<void(const fs::path& cacheFile, const std::string& csv)> spoil;
    };
    // Each case spoils a freshly stored file in one way: removed, overwritten, aged ten seconds
    // behind its source, its source deleted, or cut to half.
    const Case cases[] = {
        {"missing", [](const fs::path& f, const std::string&) { fs::remove(f); }},
        {"not ELF", [](const fs::path& f, const std::string&) { std::ofstream(f) << "plain text"; }},
        {"ELF of another class", [&](const fs::path& f, const std::string&) { std::ofstream(f) << elf64; }},
        {"older than its source", [](const fs::path& f, const std::string&) { age(f, 10); }},
        {"source gone", [](const fs::path&, const std::string& csv) { fs::remove(csv); }},
        {"truncated", [](const fs::path& f, const std::string&) { fs::resize_file(f, fs::file_size(f) / 2); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string csv = source("w" + std::to_string(n++) + ".csv", c.what);
        const std::vector<uint32_t> digest = fileSha1Words(csv);
        const fs::path cacheFile = cacheDir() / ("csv" + sha1ToHex(digest) + ".wave");
        {
            WaveDiskCache cache = open(1000);
            store(cache, csv, oneChannel(8));
        }
        c.spoil(cacheFile, csv);

        WaveDiskCache cache = open(1000);
        const uint64_t before = cache.totalSize();
        // checkCacheFile returns true for an unusable file. loadCacheFile must not throw on it,
        // deletes it and drops the entry, and totalSize falls by 16, the size of oneChannel(8).
        EXPECT_TRUE(cache.checkCacheFile(cacheFile.string()));
        EXPECT_NO_THROW(EXPECT_TRUE(cache.loadCacheFile(digest).data.empty()));
        EXPECT_FALSE(fs::exists(cacheFile));
        EXPECT_EQ(cache.index().count(digest), 0u);
        EXPECT_EQ(cache.totalSize(), before - 16);

        // Converted again, it is stored under the same name.
        std::ofstream(csv) << c.what;
        store(cache, csv, oneChannel(8));
        EXPECT_TRUE(fs::exists(cacheFile));
        EXPECT_FALSE(cache.checkCacheFile(cacheFile.string()));
    }
}

TEST_F(WaveDiskCacheTest, WrongFormatTagOrInconsistentSectionsAreMisses)
{
    const std::string csv = source("a.csv", "x");
    WaveDiskCache cache = open(1000);
    const std::string path = (cacheDir() / "probe.wave").string();
    struct Case {
        const char* what;
        std::string format;
        std::vector<uint8_t> markerBits;
        std::size_t samples;
        std::size_t markers;
    };
    const Case cases[] = {
        {"usable", "3", {1}, 4, 4},
        {"other format", "2", {1}, 4, 4},
        {"no channels", "3", {}, 4, 4},
        {"fewer markers than samples", "3", {1}, 4, 3},
    };
    for (const Case& c : cases) {
        // Each case writes a probe by hand with one field changed. Only the first passes
        // checkCacheFile: format 3, at least one channel, and as many marker bytes as samples.
        ElfWriter writer(3);
        writer.addSection(c.format, ".format");
        writer.addSection(csv, ".file_name");
        writer.addSection(c.markerBits.data(), c.markerBits.size(), ".marker_bits");
        const std::vector<double> data(c.samples, 0.5);
        writer.addSection(data.data(), data.size() * sizeof(double), ".data");
        writer.addSection(std::string(c.markers, '\1'), ".marker");
        ASSERT_TRUE(writer.writeFile(path));
        EXPECT_EQ(cache.checkCacheFile(path), std::string(c.what) != "usable") << c.what;
    }
}

// Equal content gives one entry; freshness is judged by the file the cache
// file names, the one it was converted from.
TEST_F(WaveDiskCacheTest, FilesWithEqualContentShareOneEntry)
{
    const std::string first = source("first.csv", "0.5\n0.25\n");
    const std::string second = source("second.csv", "0.5\n0.25\n");
    {
        WaveDiskCache cache = open(1000);
        store(cache, first, oneChannel(2));
    }
    const std::vector<uint32_t> digest = fileSha1Words(second);
    const fs::path cacheFile = cacheDir() / ("csv" + sha1ToHex(digest) + ".wave");
    // The cache file is aged 100 s and first 200 s, so the named source first is older than the
    // cache file while second is newer; the hit shows that only first is compared.
    age(cacheFile, 100);
    age(first, 200);  // second stays newer than the cache file

    WaveDiskCache cache = open(1000);
    EXPECT_EQ(cache.loadCacheFile(digest).data.size(), 2u);
    EXPECT_EQ(cache.index().at(digest).sourceName, first);
}

TEST_F(WaveDiskCacheTest, EvictsLeastRecentlyUsedEntriesToMakeRoom)
{
    const std::string a = source("a.csv", "a"), b = source("b.csv", "b"), c = source("c.csv", "c");
    {
        WaveDiskCache cache = open(1000);
        // The clock gives a a lastUse of 10 and b one of 20.
        clock = 10;
        store(cache, a, oneChannel(30));  // size 60, older
        clock = 20;
        store(cache, b, oneChannel(15));  // size 30, newer
    }
    // Reopened with limit 100, the 90 stored bytes fit. Storing c's 40 would make 130, so the
    // least recently used a (60) goes, leaving 30 + 40 = 70.
    WaveDiskCache cache = open(100);
    ASSERT_EQ(cache.totalSize(), 90u);
    clock = 30;
    store(cache, c, oneChannel(20));  // size 40
    EXPECT_EQ(cache.totalSize(), 70u);
    EXPECT_EQ(cache.index().count(fileSha1Words(a)), 0u);
    EXPECT_EQ(cache.index().count(fileSha1Words(b)), 1u);
    EXPECT_EQ(cache.index().count(fileSha1Words(c)), 1u);
    EXPECT_FALSE(fs::exists(cache.cacheFilePath(fileSha1Words(a))));
    EXPECT_TRUE(fs::exists(cache.cacheFilePath(fileSha1Words(b))));
}

TEST_F(WaveDiskCacheTest, WavesOfThisCompileAreNeverEvicted)
{
    const std::string a = source("a.csv", "a"), b = source("b.csv", "b"), c = source("c.csv", "c");
    {
        WaveDiskCache cache = open(1000);
        clock = 10;
        store(cache, b, oneChannel(15));  // size 30, older, from an earlier compile
    }
    // Here a, stored at 20, is in use by this cache. Adding c's 40 to 30 + 70 exceeds 100, so b
    // goes and a cannot; 70 + 40 still exceeds 100, so c is not stored.
    WaveDiskCache cache = open(100);
    clock = 20;
    store(cache, a, oneChannel(35));  // size 70, in use
    clock = 30;
    store(cache, c, oneChannel(20));  // size 40: B goes, A stays, C does not fit
    EXPECT_EQ(cache.totalSize(), 70u);
    EXPECT_EQ(cache.index().size(), 1u);
    EXPECT_EQ(cache.index().count(fileSha1Words(a)), 1u);
    EXPECT_FALSE(fs::exists(cache.cacheFilePath(fileSha1Words(b))));
    EXPECT_FALSE(fs::exists(cache.cacheFilePath(fileSha1Words(c))));
}

TEST_F(WaveDiskCacheTest, EqualLastUseEvictsInKeyOrder)
{
    // All three entries get lastUse 1000 from the fixture's starting clock.
    WaveDiskCache cache = open(1000);
    std::vector<std::vector<uint32_t>> digests;
    for (int i = 0; i < 3; ++i) {
        const std::string csv = source("s" + std::to_string(i), "content " + std::to_string(i));
        digests.push_back(fileSha1Words(csv));
        store(cache, csv, oneChannel(10));
    }
    std::sort(digests.begin(), digests.end());
    // Opening with limit 45 evicts at once: 60 exceeds 45, and among equal lastUse values the
    // smallest digest goes first, leaving 40.
    WaveDiskCache smaller = open(45);  // 60 bytes stored: one entry must go
    EXPECT_EQ(smaller.totalSize(), 40u);
    EXPECT_EQ(smaller.index().count(digests[0]), 0u);
    EXPECT_EQ(smaller.index().count(digests[1]), 1u);
}

// An index emptied by eviction is not written, so it still lists the entries;
// their files are gone and their next lookup drops them.
TEST_F(WaveDiskCacheTest, IndexEmptiedByEvictionIsLeftAsItWas)
{
    const std::string a = source("a.csv", "a");
    {
        WaveDiskCache cache = open(1000);
        store(cache, a, oneChannel(30));
    }
    {
        // Limit 50 is below a's 60, so opening evicts it, and the index it empties is not
        // rewritten.
        WaveDiskCache tiny = open(50);
        EXPECT_TRUE(tiny.index().empty());
        EXPECT_EQ(tiny.totalSize(), 0u);
    }
    WaveDiskCache cache = open(1000);
    ASSERT_EQ(cache.index().size(), 1u);
    // The listed entry's file is gone, so the lookup misses and drops it.
    EXPECT_TRUE(cache.loadCacheFile(fileSha1Words(a)).data.empty());
    EXPECT_TRUE(cache.index().empty());
}

TEST_F(WaveDiskCacheTest, StoringTheSameContentAgainCountsItOnce)
{
    const std::string a = source("a.csv", "a");
    WaveDiskCache cache = open(1000);
    // The second store of the same digest replaces the first size instead of adding to it: 24
    // rather than 20 + 24.
    store(cache, a, oneChannel(10));
    store(cache, a, oneChannel(12));
    EXPECT_EQ(cache.totalSize(), 24u);
    EXPECT_EQ(cache.index().size(), 1u);
}

// A damaged index empties the cache, but only files the cache itself names
// are deleted: the index and "csv<digest>.wave" files.
TEST_F(WaveDiskCacheTest, DamagedIndexClearsOnlyTheCachesOwnFiles)
{
    const std::string a = source("a.csv", "a");
    {
        WaveDiskCache cache = open(1000);
        store(cache, a, oneChannel(10));
    }
    const fs::path cacheFile = cacheDir() / ("csv" + sha1ToHex(fileSha1Words(a)) + ".wave");
    const fs::path foreign = cacheDir() / "notes.txt";
    const fs::path lookalike = cacheDir() / "csv1234.wave";
    std::ofstream(foreign) << "keep me";
    std::ofstream(lookalike) << "keep me too";
    // Temporaries a process left when it died between writing and renaming.
    const fs::path leftIndex = cacheDir() / "index.tmpA1b2C3";
    const fs::path leftWave = cacheDir() / (cacheFile.filename().string() + ".tmpx9Y8z7");
    const fs::path foreignTemporary = cacheDir() / "notes.txt.tmpA1b2C3";
    std::ofstream(leftIndex) << "half";
    std::ofstream(leftWave) << "half";
    std::ofstream(foreignTemporary) << "keep";
    // Content that cannot be read back as an index.
    std::ofstream(cacheDir() / "index") << "22 serialization::archive garbage";

    // The open clears the index and the cache's files yet stays enabled.
    WaveDiskCache cache = open(1000);
    EXPECT_TRUE(cache.enabled());
    EXPECT_TRUE(cache.index().empty());
    EXPECT_EQ(cache.totalSize(), 0u);
    EXPECT_FALSE(fs::exists(cacheFile));
    EXPECT_FALSE(fs::exists(cacheDir() / "index"));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(lookalike));
    EXPECT_FALSE(fs::exists(leftIndex));
    EXPECT_FALSE(fs::exists(leftWave));
    EXPECT_TRUE(fs::exists(foreignTemporary));
}

// An index whose recorded paths point elsewhere cannot make the cache read or
// delete anything outside its folder.
TEST_F(WaveDiskCacheTest, RecordedPathsInTheIndexAreNeverUsed)
{
    const std::string victim = folder.write("victim.txt", "precious");
    const std::string a = source("a.csv", "a");
    fs::create_directories(cacheDir());
    WaveDiskCache::Index crafted;
    WaveDiskCache::CacheEntry entry;
    entry.sourceName = a;
    // cachePath points at a file outside the folder; the lookup must use the path derived from the
    // digest, find nothing there, and leave victim untouched.
    entry.cachePath = victim;
    entry.size = 10;
    entry.digest = fileSha1Words(a);
    crafted[entry.digest] = entry;
    {
        std::ofstream out(cacheDir() / "index");
        boost::archive::text_oarchive archive(out);
        archive << crafted;
    }

    WaveDiskCache cache = open(1000);
    ASSERT_EQ(cache.index().size(), 1u);
    EXPECT_TRUE(cache.loadCacheFile(entry.digest).data.empty());
    EXPECT_TRUE(cache.index().empty());
    EXPECT_EQ(ImageTestFolder::read(victim), "precious");

    // Eviction goes by digest too.
    {
        std::ofstream out(cacheDir() / "index");
        boost::archive::text_oarchive archive(out);
        archive << crafted;
    }
    // Limit 5 is below the entry's size of 10, so opening evicts it; victim still reads precious
    // because eviction removes only the digest-derived path.
    WaveDiskCache tiny = open(5);
    EXPECT_TRUE(tiny.index().empty());
    EXPECT_EQ(ImageTestFolder::read(victim), "precious");
}

TEST_F(WaveDiskCacheTest, IndexWithKeysThatAreNotDigestsIsDamaged)
{
    fs::create_directories(cacheDir());
    WaveDiskCache::Index crafted;
    // A two-word key cannot be a five-word SHA-1 digest, so the whole index counts as damaged and
    // is dropped.
    crafted[{1, 2}].size = 10;
    {
        std::ofstream out(cacheDir() / "index");
        boost::archive::text_oarchive archive(out);
        archive << crafted;
    }
    WaveDiskCache cache = open(1000);
    EXPECT_TRUE(cache.index().empty());
    EXPECT_EQ(cache.totalSize(), 0u);
}

// Whoever can write the cache folder must not make the cache read or write
// another file through a link named like one of its own.
TEST_F(WaveDiskCacheTest, LinksInTheCacheFolderAreNeitherReadNorWrittenThrough)
{
    const std::string a = source("a.csv", "a");
    const std::string victim = folder.write("victim.txt", "precious");
    const fs::path cacheFile = cacheDir() / ("csv" + sha1ToHex(fileSha1Words(a)) + ".wave");
    fs::create_directories(cacheDir());
    // Both the index path and the cache file path are symlinks to a file outside the folder before
    // the cache opens.
    fs::create_symlink(victim, cacheDir() / "index");
    fs::create_symlink(victim, cacheFile);
    {
        WaveDiskCache cache = open(1000);
        EXPECT_TRUE(cache.index().empty());
        // The store writes fresh files in place of the links instead of through them, which the
        // checks below show.
        store(cache, a, oneChannel(4));
    }
    EXPECT_EQ(ImageTestFolder::read(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(cacheDir() / "index"));
    EXPECT_FALSE(fs::is_symlink(cacheFile));
    EXPECT_EQ(open(1000).loadCacheFile(fileSha1Words(a)).data.size(), 4u);

    // A link to a good cache file elsewhere is no hit either.
    const fs::path elsewhere = folder.path() / "elsewhere.wave";
    // A valid cache file moved out of the folder and linked back is still refused, and the link's
    // target is left in place.
    fs::rename(cacheFile, elsewhere);
    fs::create_symlink(elsewhere, cacheFile);
    WaveDiskCache cache = open(1000);
    EXPECT_TRUE(cache.loadCacheFile(fileSha1Words(a)).data.empty());
    EXPECT_TRUE(fs::exists(elsewhere));
}

// The index names its lengths before their contents: no length may make the
// cache allocate more than the index itself could hold.
TEST_F(WaveDiskCacheTest, IndexLengthsBeyondTheIndexSizeMakeItDamaged)
{
    fs::create_directories(cacheDir());
    for (const char* index : {
             // a source name of 4000000000 characters
             "22 serialization::archive 19 0 0 1 0 0 0 5 0 1 2 3 4 5 0 0 4000000000 SRC 4 PATH 10 7 5 0 1 2 3 4 5",
             // a digest of 2^40 words as key, and as field
             "22 serialization::archive 19 0 0 1 0 0 0 1099511627776 0 1 2 3 4 5 0 0 3 SRC 4 PATH 10 7 5 0 1 2 3 4 5",
             "22 serialization::archive 19 0 0 1 0 0 0 5 0 1 2 3 4 5 0 0 3 SRC 4 PATH 10 7 1099511627776 0 1 2 3 4 5",
             // a map of 2^62 entries
             "22 serialization::archive 19 0 0 4611686018427387904 0 0 0 5 0 1 2 3 4 5 0 0 3 SRC 4 PATH 10 7 5 0 1",
         }) {
        SCOPED_TRACE(index);
        // Each index claims a length beyond the size of the whole file. The open must treat it as
        // damaged, delete it and stay enabled, rather than allocate that much.
        std::ofstream(cacheDir() / "index") << index;
        WaveDiskCache cache = open(1000);
        EXPECT_TRUE(cache.enabled());
        EXPECT_TRUE(cache.index().empty());
        EXPECT_FALSE(fs::exists(cacheDir() / "index"));
    }
    // The same index with honest lengths is read.
    std::ofstream(cacheDir() / "index")
        << "22 serialization::archive 19 0 0 1 0 0 0 5 0 1 2 3 4 5 0 0 3 SRC 4 PATH 10 7 5 0 1 2 3 4 5";
    EXPECT_EQ(open(1000).index().size(), 1u);
}

TEST_F(WaveDiskCacheTest, EntrySizesThatOverflowTheTotalMakeTheIndexDamaged)
{
    fs::create_directories(cacheDir());
    WaveDiskCache::Index crafted;
    for (uint32_t first : {1u, 2u}) {
        WaveDiskCache::CacheEntry& entry = crafted[{first, 2, 3, 4, 5}];
        // Two entries under distinct digests, each 2^63 bytes.
        entry.digest = {first, 2, 3, 4, 5};
        entry.size = uint64_t{1} << 63;
    }
    {
        std::ofstream out(cacheDir() / "index");
        boost::archive::text_oarchive archive(out);
        archive << crafted;
    }
    // Summed in 64 bits, the two sizes would make a total of 0.
    WaveDiskCache cache = open(1000);
    EXPECT_TRUE(cache.index().empty());
    EXPECT_EQ(cache.totalSize(), 0u);
}

TEST(WaveDiskCacheNames, OnlyDigestNamedWaveFilesAreCacheFiles)
{
    // Only exactly 40 lowercase hex digits between csv and .wave are accepted. Uppercase digits,
    // 39 digits, another prefix or suffix, and the index name are all rejected.
    const std::string hex(40, 'a');
    EXPECT_TRUE(WaveDiskCache::isCacheFileName("csv" + hex + ".wave"));
    EXPECT_TRUE(WaveDiskCache::isCacheFileName("csv0123456789abcdef0123456789abcdef01234567.wave"));
    EXPECT_FALSE(WaveDiskCache::isCacheFileName("csv" + std::string(40, 'A') + ".wave"));
    EXPECT_FALSE(WaveDiskCache::isCacheFileName("csv" + hex.substr(1) + ".wave"));
    EXPECT_FALSE(WaveDiskCache::isCacheFileName("tsv" + hex + ".wave"));
    EXPECT_FALSE(WaveDiskCache::isCacheFileName("csv" + hex + ".wav_"));
    EXPECT_FALSE(WaveDiskCache::isCacheFileName("index"));
}

}  // namespace
}  // namespace velora
