/*
 * Checks Cache, which places waves as regions of a position, size and state in a space of kSize
 * bytes, rounding sizes to kGranularity. The fixture lists regions by hand with insert and reads
 * the layout back in list order. allocateRegion and allocate place new waves at the spot
 * getBestPosition picks, and allocate splits a large wave into streamed parts. play moves regions
 * between playing, resident and free states, and clones share region objects but not their lists.
 * Every cache-full error must come with the layout unchanged.
 */
#include "image/WaveformIR.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/Cache.hpp"
#include "wavetable/CacheException.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace velora;

namespace {

// 131072 bytes of cache space.
constexpr uint32_t kSize = 0x20000;
// Whole regions round up to a multiple of this (100 becomes 128, 2999 becomes 3008); streamed
// parts round up to twice it (2500 becomes 2560).
constexpr uint32_t kGranularity = 32;

class CacheTest : public ::testing::Test {
protected:
    // Each call makes a new WaveformIR, so regions that must match are matched by wave name, not
    // by object.
    std::shared_ptr<WaveformIR> wave(const std::string& name)
    {
        return std::make_shared<WaveformIR>(name, Waveform::eGEN, constants);
    }

    // Lists a region by hand.
    Cache::PointerPtr region(uint32_t position, uint32_t size, const std::string& name = "w",
                             int32_t state = Cache::Pointer::kResident)
    {
        // Inserting through insert, not allocation, puts each region exactly where given; insert
        // drops any listed region it overlaps.
        auto made = std::make_shared<Cache::Pointer>();
        made->position = position;
        made->size = size;
        made->wave = wave(name);
        made->state = state;
        cache.insert(made);
        return made;
    }

    std::vector<std::pair<uint32_t, uint32_t>> layout() const { return layoutOf(cache); }

    // Pairs of position and size in the order getPointers lists them.
    static std::vector<std::pair<uint32_t, uint32_t>> layoutOf(const Cache& c)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& p : c.getPointers()) {
            out.emplace_back(p->position, p->size);
        }
        return out;
    }

    // The call must throw CacheException with message 21, and the layout afterwards must equal the
    // layout before.
    void expectCacheFull(const std::function<void()>& call)
    {
        const auto before = layout();
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const CacheException& e) {
            EXPECT_EQ(std::string(e.what()), ErrorMessages::text(21));
        }
        EXPECT_EQ(layout(), before);
    }

    // Device constants are needed only to build each WaveformIR.
    DeviceConstants constants = getDeviceConstants(AwgDeviceType::MELKA);
    // Maps a wave name to whether its lock is set; it starts empty.
    Cache::LockTable locks;
    // false turns preloading off; the preload case builds its own cache with true.
    Cache cache{kSize, kGranularity, false};
};

using Layout = std::vector<std::pair<uint32_t, uint32_t>>;

}  // namespace

// A request of 100 bytes lands at 0 as one resident segment of 128 bytes.
TEST_F(CacheTest, TheFirstRegionGoesToTheStartAndIsListedOnce)
{
    const auto first = cache.allocateRegion(wave("a"), 100, locks, Cache::kWholeRegion);
    EXPECT_EQ(first->position, 0u);
    EXPECT_EQ(first->size, 128u);
    EXPECT_EQ(first->state, Cache::Pointer::kResident);
    EXPECT_EQ(first->segments, 1);
    ASSERT_EQ(cache.getPointers().size(), 1u);
    EXPECT_EQ(cache.getPointers()[0], first);

    // Even a region of 0 bytes is listed only once.
    Cache empty(kSize, kGranularity, false);
    empty.allocateRegion(wave("z"), 0, locks, Cache::kWholeRegion);
    EXPECT_EQ(empty.getPointers().size(), 1u);
}

// With preloading every region goes to 0 and replaces the one before, and getBestPosition answers
// 0 too.
TEST_F(CacheTest, PreloadingPlacesEveryRegionAtTheStartAndKeepsOnlyTheLatest)
{
    Cache preload(kSize, kGranularity, true);
    preload.allocateRegion(wave("a"), 64, locks, Cache::kWholeRegion);
    const auto b = preload.allocateRegion(wave("b"), 4096, locks, Cache::kWholeRegion);
    EXPECT_EQ(b->position, 0u);
    ASSERT_EQ(preload.getPointers().size(), 1u);
    EXPECT_EQ(preload.getPointers()[0], b);
    EXPECT_EQ(preload.getBestPosition(100, locks, true)->position, 0u);
}

// In the first case the gaps are 45 bytes at 100 and 40 at 200, so 40 goes to 200. In the second,
// 50 at 400 beats 200 at 100. The gap of 20 at 100 is too small for 50, which therefore lands
// behind the last region at 220. The search only proposes a region of the requested size and lists
// nothing.
TEST_F(CacheTest, TheSearchTakesTheFirstExactGapElseTheFirstSmallestLargerOne)
{
    struct Case {
        const char* what;
        Layout regions;
        uint32_t request;
        uint32_t position;
    };
    const std::vector<Case> cases = {
        {"an exact gap wins over a larger fitting gap before it", {{0, 100}, {145, 55}, {240, 60}}, 40, 200},
        {"the smaller of two fitting gaps", {{0, 100}, {300, 100}, {450, 50}}, 40, 400},
        {"equal gaps: the one nearer the front", {{0, 100}, {200, 100}, {400, 100}}, 50, 100},
        {"no gap fits: behind the last region", {{0, 100}, {120, 100}}, 50, 220},
        {"the space before the first region is a gap", {{100, 100}, {300, 100}}, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache = Cache(kSize, kGranularity, false);
        for (const auto& [position, size] : c.regions) {
            region(position, size);
        }
        const auto found = cache.getBestPosition(c.request, locks, true);
        EXPECT_EQ(found->position, c.position);
        EXPECT_EQ(found->size, c.request);
        EXPECT_EQ(cache.getPointers().size(), c.regions.size()) << "the search lists nothing";
    }
}

// The free region at 200 and the region whose lock is set both count toward the gap between a and
// b, 300 bytes from 100 to 400, so 250 bytes land at 100.
TEST_F(CacheTest, FreeAndLockedRegionsBelongToTheGapAroundThem)
{
    region(0, 100, "a");
    const auto locked = region(100, 100, "locked");
    region(200, 50, "free", Cache::Pointer::kFree);
    region(400, 100, "b");
    locks["locked"] = true;
    locks["a"] = false;

    // The gap runs from 100 to 400.
    const auto found = cache.getBestPosition(250, locks, true);
    EXPECT_EQ(found->position, 100u);
    // Placing it there drops the regions it covers.
    cache.insert(found);
    EXPECT_EQ(layout(), (Layout{{0, 100}, {100, 250}, {400, 100}}));
    EXPECT_FALSE(cache.contains(locked));
}

// false selects the fast path, which appends at 1000 + 100 = 1100. Once a region ends at kSize,
// 500 bytes go to the 900-byte gap at 100, and kSize bytes fit nowhere.
TEST_F(CacheTest, TheFastPathGoesBehindTheLastRegionUntilTheEnd)
{
    region(0, 100);
    region(1000, 100);
    // An earlier gap would fit better; the fast path does not look.
    EXPECT_EQ(cache.getBestPosition(100, locks, false)->position, 1100u);
    // No room behind the last region: the gaps are searched.
    region(kSize - 100, 100);
    EXPECT_EQ(cache.getBestPosition(500, locks, false)->position, 100u);
    expectCacheFull([&] { cache.getBestPosition(kSize, locks, false); });
}

// A wave one byte below the share stays whole with one segment and no toggle mask, while a wave at
// the share is streamed. The parts of the 10000-byte wave start where the free space starts, and
// 1280 is half a part. Forcing keeps a wave whole even at a share of 20000 / 2 = 10000, which
// would stream it unforced.
TEST_F(CacheTest, AWaveBelowTheShareIsWholeFromTheShareOnItIsStreamed)
{
    // 6000 bytes free, divided by 2: a share of 3000.
    region(0, kSize - 6000);
    const auto whole = cache.allocate(wave("small"), 2999, locks, 2, false);
    EXPECT_EQ(whole->size, 3008u);
    EXPECT_EQ(whole->segments, 1);
    EXPECT_EQ(whole->toggleMask, 0u);

    cache = Cache(kSize, kGranularity, false);
    region(0, kSize - 6000);
    const auto atShare = cache.allocate(wave("share"), 3000, locks, 2, false);
    EXPECT_GT(atShare->segments, 1);

    cache = Cache(kSize, kGranularity, false);
    region(0, kSize - 6000);
    const auto streamed = cache.allocate(wave("big"), 10000, locks, 2, false);
    // max(10000 / 3000 + 1, 10000 / 65536) = 4 parts of 2500 bytes, rounded
    // up to twice the granularity.
    EXPECT_EQ(streamed->size, 2560u);
    EXPECT_EQ(streamed->segments, 8);
    EXPECT_EQ(streamed->position, kSize - 6000);
    EXPECT_EQ(streamed->toggleMask, ~(streamed->position ^ (streamed->position + 1280)));
    EXPECT_EQ(streamed->state, Cache::Pointer::kResident);
    EXPECT_EQ(streamed->wave->name, "big");

    // Forced, it is whole whatever the share.
    cache = Cache(kSize, kGranularity, false);
    region(0, kSize - 20000);
    EXPECT_EQ(cache.allocate(wave("forced"), 10000, locks, 2, true)->segments, 1);
}

TEST_F(CacheTest, AWaveLargerThanHalfTheCacheTakesAtLeastOnePartPerHalf)
{
    // Share 0x20000 / 1: parts = max(1, 200000 / 65536 = 3) = 3.
    const auto streamed = cache.allocate(wave("huge"), 200000, locks, 1, false);
    EXPECT_EQ(streamed->size, 66688u);  // 66666 rounded up to 64
    // 33344 is half a part: 200000 / 33344 = 5, plus 1 gives 6 segments.
    EXPECT_EQ(streamed->segments, 200000 / 33344 + 1);
}

// Each case leaves no usable part size: 0 free bytes, 2 bytes split three ways, divisor 0, a
// 1-byte share, and an empty wave with nothing free.
TEST_F(CacheTest, ASplitWithoutSizeIsACacheFullError)
{
    struct Case {
        const char* what;
        uint32_t used;  // bytes in use before
        uint32_t waveBytes;
        uint32_t divisor;
    };
    const std::vector<Case> cases = {
        {"no free space", kSize, 100, 1},
        {"free space below the divisor", kSize - 2, 100, 3},
        {"divisor 0", 0, 100, 0},
        {"share of 1 byte gives 0-byte parts", kSize - 1, 10, 1},
        {"an empty wave with share 0", kSize, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache = Cache(kSize, kGranularity, false);
        if (c.used != 0) {
            region(0, c.used);
        }
        expectCacheFull([&] { cache.allocate(wave("w"), c.waveBytes, locks, c.divisor, false); });
    }
}

// new spans 150 to 350, so b (even though free), c and d go, while a (ending at 100) and e
// (starting at 500) stay. touching fills exactly 350 to 500.
TEST_F(CacheTest, InsertDropsTheOverlappedRunAndKeepsPositionOrder)
{
    region(0, 100, "a");
    region(100, 100, "b", Cache::Pointer::kFree);
    region(200, 100, "c");
    region(300, 100, "d");
    region(500, 100, "e");
    // Overlaps b (even free), c and d, from inside b to inside d.
    region(150, 200, "new");
    EXPECT_EQ(layout(), (Layout{{0, 100}, {150, 200}, {500, 100}}));
    // Touching regions do not overlap.
    region(350, 150, "touching");
    EXPECT_EQ(layout(), (Layout{{0, 100}, {150, 200}, {350, 150}, {500, 100}}));
}

// The previous playing region is released by its flag: kPlayLastUse makes it free and 0 makes it
// resident. The played region becomes kPlayingLastUse or kPlayingKept by the same flag. Playing
// nullptr throws CacheException with message 22.
TEST_F(CacheTest, PlayReleasesThePreviousPlayThenMarksThePlayedRegion)
{
    const auto a = region(0, 100, "a");
    const auto b = region(100, 100, "b");
    const auto c = region(200, 100, "c");

    cache.play(a, Cache::kPlayLastUse);
    EXPECT_EQ(a->state, Cache::Pointer::kPlayingLastUse);
    cache.play(b, 0);  // kept for a load that follows
    EXPECT_EQ(a->state, Cache::Pointer::kFree);
    EXPECT_EQ(b->state, Cache::Pointer::kPlayingKept);
    cache.play(c, Cache::kPlayLastUse);
    EXPECT_EQ(b->state, Cache::Pointer::kResident);
    EXPECT_EQ(c->state, Cache::Pointer::kPlayingLastUse);

    // Playing the playing region again releases it, then marks it again.
    cache.play(c, Cache::kPlayLastUse);
    EXPECT_EQ(c->state, Cache::Pointer::kPlayingLastUse);

    // Only the first playing region in list order is released; the match is
    // by place and size alone.
    a->state = Cache::Pointer::kPlayingLastUse;
    auto sameSpot = std::make_shared<Cache::Pointer>(*b);
    sameSpot->wave = wave("other");
    cache.play(sameSpot, Cache::kPlayLastUse);
    EXPECT_EQ(a->state, Cache::Pointer::kFree);
    EXPECT_EQ(c->state, Cache::Pointer::kPlayingLastUse);
    EXPECT_EQ(b->state, Cache::Pointer::kPlayingLastUse);

    try {
        cache.play(nullptr, 3);
        FAIL() << "no exception";
    } catch (const CacheException& e) {
        EXPECT_EQ(std::string(e.what()), ErrorMessages::text(22));
    }
}

// contains ignores state and the wave object, but position, size and wave name must all match.
// reactivate makes the listed match resident and leaves the region unchanged when nothing matches.
TEST_F(CacheTest, RegionsAreEqualByPlaceSizeAndWaveName)
{
    const auto a = region(0, 100, "a");
    a->state = Cache::Pointer::kFree;
    auto copy = std::make_shared<Cache::Pointer>(*a);
    copy->wave = wave("a");  // another object, the same name
    EXPECT_TRUE(cache.contains(copy));
    cache.reactivate(copy);
    EXPECT_EQ(a->state, Cache::Pointer::kResident);

    auto renamed = std::make_shared<Cache::Pointer>(*a);
    renamed->wave = wave("b");
    auto moved = std::make_shared<Cache::Pointer>(*a);
    moved->position = 64;
    EXPECT_FALSE(cache.contains(renamed));
    EXPECT_FALSE(cache.contains(moved));
    EXPECT_FALSE(cache.contains(nullptr));
    a->state = Cache::Pointer::kFree;
    cache.reactivate(renamed);
    EXPECT_EQ(a->state, Cache::Pointer::kFree);
}

// The view's play changes a, which the original sees too, while the region the view allocates is
// listed only in the view.
TEST_F(CacheTest, ClonesShareRegionStatesButNotTheirLists)
{
    const auto a = region(0, 100, "a");
    auto view = cache.clone();
    view->play(a, Cache::kPlayLastUse);
    EXPECT_EQ(a->state, Cache::Pointer::kPlayingLastUse);
    const auto inView = view->allocateRegion(wave("b"), 64, locks, Cache::kWholeRegion);
    EXPECT_TRUE(view->contains(inView));
    EXPECT_FALSE(cache.contains(inView));
    EXPECT_EQ(cache.getPointers().size(), 1u);
}

// A wave is in use only when its name maps to true; a name missing from the table is not in use.
TEST(CacheLocks, AWaveIsInUseOnlyWhileItsLockIsSet)
{
    Cache::LockTable locks{{"held", true}, {"released", false}};
    EXPECT_TRUE(Cache::isWaveInUse("held", locks));
    EXPECT_FALSE(Cache::isWaveInUse("released", locks));
    EXPECT_FALSE(Cache::isWaveInUse("unknown", locks));
}
