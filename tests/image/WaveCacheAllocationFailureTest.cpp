// A read of a wave through the disk cache in which one heap allocation
// fails, or that one and every later one: the read throws std::bad_alloc or
// gives the cached wave, and the cache keeps its files and entries for the
// next read. Lack of memory must never read as a damaged cache, which would
// throw the entry away and convert the wave from its file again.
//
// The test program is linked with the allocation-failure injector
// (tests/alloc_failure), which counts the arming thread's allocations.
#include "image/CachedParser.hpp"
#include "support/DeviceConstants.hpp"

#include "ImageTestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <ostream>
#include <set>
#include <string>

extern "C" void ordo_alloc_failure_arm(long k, int fromThenOn);
extern "C" long ordo_alloc_failure_disarm();

namespace velora {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kCacheLimit = 1 << 20;
constexpr int kVeska = 2;

// What a read gave. A wave read from its CSV text records the text's layout
// (a time column); one taken from the cache leaves it unknown.
struct Outcome {
    bool outOfMemory = false;
    std::vector<double> data;
    std::vector<uint8_t> marker;
    std::vector<uint8_t> markerBits;
    uint16_t channels = 0;
    int32_t layout = -1;

    bool operator==(const Outcome&) const = default;

    friend void PrintTo(const Outcome& outcome, std::ostream* out)
    {
        if (outcome.outOfMemory) {
            *out << "out of memory";
            return;
        }
        *out << outcome.data.size() << " samples of " << outcome.channels << " channels, "
             << (outcome.layout == 0 ? "from the cache" : "converted from the file");
    }
};

class WaveCacheAllocationFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        csv = folder.write("wave.csv", "% Time (s),a,b\n0,0.1,0.2\n1,0.3,0.4\n2,-0.5,0.5\n");
        read();  // converts the wave and stores it in the cache
    }

    // One compile's read: a fresh parser loads the cache index and then the
    // wave; with k > 0 the k-th allocation of the read fails.
    Outcome read(long k = 0, bool fromThenOn = false)
    {
        Outcome outcome;
        if (k > 0) {
            ordo_alloc_failure_arm(k, fromThenOn ? 1 : 0);
        }
        try {
            CachedParser parser(kCacheLimit, (folder.path() / "cache").string());
            auto wave = std::make_shared<Waveform>("w", Waveform::eCSV, constants);
            wave->fileName = std::make_shared<Waveform::File>(csv);
            parser.parse(wave, kVeska);
            outcome.data = wave->signal.data;
            outcome.marker = wave->signal.marker;
            outcome.markerBits = wave->signal.markerBits;
            outcome.channels = wave->signal.channels;
            outcome.layout = wave->fileName->format;
        } catch (const std::bad_alloc&) {
            outcome = Outcome{};
            outcome.outOfMemory = true;
        }
        if (k > 0) {
            failed = ordo_alloc_failure_disarm();
        }
        return outcome;
    }

    std::set<std::string> cacheFiles() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path() / "cache")) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    test::ImageTestFolder folder;
    DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    std::string csv;
    long failed = 0;
};

TEST_F(WaveCacheAllocationFailureTest, EveryFailedAllocationIsBadAllocAndKeepsTheCache)
{
    const Outcome clean = read();
    ASSERT_EQ(clean.layout, 0) << "the clean read takes the wave from the cache";
    ASSERT_EQ(clean.channels, 2);
    const std::set<std::string> files = cacheFiles();

    for (const bool fromThenOn : {false, true}) {
        long k = 0;
        do {
            ++k;
            const Outcome got = read(k, fromThenOn);
            if (k == 1 && failed == 0) {
                GTEST_SKIP() << "the address sanitizer brings its own allocator";
            }
            SCOPED_TRACE("allocation " + std::to_string(k) + (fromThenOn ? " and every later one" : " alone"));
            if (!got.outOfMemory) {
                ASSERT_EQ(got, clean);
            }
            ASSERT_EQ(cacheFiles(), files);
            ASSERT_EQ(read(), clean);
        } while (failed > 0);
        EXPECT_GT(k, 20);
    }
}

}  // namespace
}  // namespace velora
