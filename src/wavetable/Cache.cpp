/*
 * Plans where waves sit in the instrument's waveform cache. allocate decides whether a wave is
 * held whole or streamed through a double buffer. allocateRegion rounds the size up to the
 * alignment and asks getBestPosition for a place, which is either behind the last region or,
 * through searchGap, the best-fitting gap among regions that are neither free nor locked. insert
 * then lists the region in position order and drops whatever it overlaps. play and reactivate move
 * listed regions between the resident, playing and free states that later gap searches read.
 */
#include "wavetable/Cache.hpp"

#include "image/WaveformIR.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "wavetable/CacheException.hpp"

#include <algorithm>

namespace velora {

namespace {
[[noreturn]] void throwCacheFull()
{
    VELORA_THROW(CacheException(ErrorMessages::text(msg::kCacheMemoryFull)));
}

// Widened to 64 bits so the end cannot wrap: position 0xFFFFFFF0 with size 0x20 gives 0x100000010
// rather than 0x10.
uint64_t endOf(const Cache::Pointer& region)
{
    return uint64_t{region.position} + region.size;
}

// A unit of 0 leaves the value as it is; otherwise, for example, 100 with unit 64 gives 128.
uint64_t roundUp(uint64_t value, uint64_t unit)
{
    return unit == 0 ? value : (value + unit - 1) / unit * unit;
}

const std::string* waveName(const Cache::Pointer& region)
{
    return region.wave ? &region.wave->name : nullptr;
}
}  // namespace

bool sameRegion(const Cache::Pointer& a, const Cache::Pointer& b)
{
    // Waves are compared by name, not by object, so regions whose distinct wave objects share a
    // name count as the same region.
    if (a.position != b.position || a.size != b.size) {
        return false;
    }
    const std::string* nameA = waveName(a);
    const std::string* nameB = waveName(b);
    // A region without a wave has the empty name.
    return (nameA ? *nameA : std::string()) == (nameB ? *nameB : std::string());
}

Cache::Cache(uint32_t size, uint32_t granularity, bool preloadAll)
    : size(size), granularity(granularity), preloadAll(preloadAll)
{
}

std::shared_ptr<Cache> Cache::clone() const
{
    return std::make_shared<Cache>(*this);
}

bool Cache::isWaveInUse(const std::string& name, const LockTable& locks)
{
    const auto found = locks.find(name);
    return found != locks.end() && found->second;
}

Cache::PointerPtr Cache::getBestPosition(uint32_t requested, const LockTable& locks, bool search)
{
    auto made = std::make_shared<Pointer>();
    made->size = requested;
    // In preload-all mode every placement is at 0 and nothing is listed; into an empty list the
    // first region is listed here at 0, and every other result is left for the caller to insert.
    if (preloadAll || pointers.empty()) {
        if (!preloadAll) {
            pointers.push_back(made);
        }
        return made;
    }
    if (search) {
        return searchGap(std::move(made), requested, locks);
    }
    // Append path, for example with size 1000 and the last region ending at 800: a request of 150
    // goes at 800, while 250 falls through to the gap search.
    const uint64_t end = endOf(*pointers.back());
    if (end <= size && size - end >= requested) {
        made->position = static_cast<uint32_t>(end);
        return made;
    }
    return getBestPosition(requested, locks, true);
}

Cache::PointerPtr Cache::searchGap(PointerPtr made, uint32_t requested, const LockTable& locks) const
{
    // Regions that are free or hold a locked wave do not bound a gap: their
    // space belongs to the gap around them.
    uint64_t previousEnd = 0;
    // The cache size doubles as "nothing found", since no gap can start there.
    uint64_t bestGap = size;
    uint64_t bestPosition = size;
    for (const auto& region : pointers) {
        if (region->state == Pointer::kFree || (region->wave && isWaveInUse(region->wave->name, locks))) {
            continue;
        }
        // Unsigned on purpose: a region that starts before the previous end
        // gives a huge gap, which never fits best.
        const uint32_t gap = region->position - static_cast<uint32_t>(previousEnd);
        // An exact fit cannot be beaten, so the walk stops at once.
        if (gap == requested) {
            bestPosition = previousEnd;
            break;
        }
        if (gap > requested && gap < bestGap) {
            bestPosition = previousEnd;
            bestGap = gap;
        }
        previousEnd = endOf(*region);
    }
    if (bestPosition != size) {
        made->position = static_cast<uint32_t>(bestPosition);
        return made;
    }
    // Behind the last region in use.
    if (previousEnd > size || size - previousEnd < requested) {
        throwCacheFull();
    }
    made->position = static_cast<uint32_t>(previousEnd);
    return made;
}

Cache::PointerPtr Cache::allocateRegion(const std::shared_ptr<WaveformIR>& wave, uint32_t requested,
                                        const LockTable& locks, int32_t mode)
{
    const uint64_t aligned = roundUp(requested, alignmentFor(mode));
    // Rounding can push a size near UINT32_MAX past 32 bits; that size cannot be placed and counts
    // as a full cache.
    if (aligned > UINT32_MAX) {
        throwCacheFull();
    }
    PointerPtr region = getBestPosition(static_cast<uint32_t>(aligned), locks, false);
    region->state = Pointer::kResident;
    region->wave = wave;
    // The gap search steps over free regions and regions of locked waves, so the new place may lie
    // over them; insert takes them out of the list.
    insert(region);
    return region;
}

uint64_t Cache::alignmentFor(int32_t mode) const
{
    // Each half of a double buffer is aligned.
    return mode == kDoubleBuffer ? uint64_t{granularity} * 2 : granularity;
}

uint32_t Cache::freeSpace() const
{
    uint32_t left = size;
    for (const auto& region : pointers) {
        if (region->state == Pointer::kFree) {
            continue;
        }
        // Listed sizes that add up to more than the cache give no free space rather than wrapping.
        if (region->size > left) {
            return 0;
        }
        left -= region->size;
    }
    return left;
}

Cache::PointerPtr Cache::allocate(const std::shared_ptr<WaveformIR>& wave, uint32_t waveBytes, const LockTable& locks,
                                  uint32_t divisor, bool force)
{
    if (force) {
        return allocateRegion(wave, waveBytes, locks, kWholeRegion);
    }
    // Without a share there is nothing to split the wave into.
    if (divisor == 0) {
        throwCacheFull();
    }
    // Example: 1000 bytes free and divisor 4 give a share of 250, so a 200-byte wave is held
    // whole. A 600-byte wave in a 1000-byte cache gets max(600/250+1, 600/500) = 3 parts of 200
    // bytes, which become a 256-byte region at granularity 64.
    const uint32_t share = freeSpace() / divisor;
    if (waveBytes < share) {
        return allocateRegion(wave, waveBytes, locks, kWholeRegion);
    }
    if (share == 0) {
        throwCacheFull();
    }
    const uint32_t halfCache = size / 2;
    const uint32_t halves = halfCache == 0 ? 0 : waveBytes / halfCache;
    const uint32_t parts = std::max(waveBytes / share + 1, halves);
    // A share of 1 byte or an empty wave leaves a region of 0 bytes, into
    // which no segment fits.
    const uint32_t regionBytes = waveBytes / parts;
    if (roundUp(regionBytes, alignmentFor(kDoubleBuffer)) / 2 == 0) {
        throwCacheFull();
    }
    PointerPtr region = allocateRegion(wave, regionBytes, locks, kDoubleBuffer);
    const uint32_t half = region->size / 2;
    // For position 0 and half 128 the XOR is 128 and the mask ~128, so XNOR of an address with the
    // mask flips bit 7 and swaps the two halves.
    region->toggleMask = ~(region->position ^ (region->position + half));
    // Continuing the example, 600/128+1 = 5 segments stream through the 128-byte halves.
    region->segments = static_cast<int32_t>(waveBytes / half + 1);
    return region;
}

void Cache::insert(const PointerPtr& pointer)
{
    // The list is sorted and free of overlaps, so everything the new region
    // overlaps goes in one pass. The region itself is dropped too, so that it
    // is never listed twice.
    const uint64_t start = pointer->position;
    const uint64_t end = start + pointer->size;
    std::erase_if(pointers, [&](const PointerPtr& region) {
        const uint64_t position = region->position;
        // The pointer itself, any region that starts before it and reaches into it, and any region
        // that starts inside it.
        return region == pointer || (position < start && endOf(*region) > start) ||
               (position >= start && position < end);
    });
    // upper_bound keeps the list ascending; a region at an equal position stays ahead of the new
    // one.
    const auto place = std::upper_bound(pointers.begin(), pointers.end(), pointer->position,
                                        [](uint32_t position, const PointerPtr& region) {
                                            return position < region->position;
                                        });
    pointers.insert(place, pointer);
}

void Cache::play(const PointerPtr& pointer, int32_t mode)
{
    if (!pointer) {
        throw CacheException(ErrorMessages::text(msg::kPlayNullPointer));
    }
    // Only the first region found in a playing state is released, since the walk stops at it.
    for (const auto& region : pointers) {
        if (region->state == Pointer::kPlayingLastUse) {
            region->state = Pointer::kFree;
            break;
        }
        if (region->state == Pointer::kPlayingKept) {
            region->state = Pointer::kResident;
            break;
        }
    }
    for (const auto& region : pointers) {
        // The match is by place and size alone; the wave is not compared, unlike in reactivate and
        // contains.
        if (region->position == pointer->position && region->size == pointer->size) {
            region->state = mode == kPlayLastUse ? Pointer::kPlayingLastUse : Pointer::kPlayingKept;
            break;
        }
    }
}

void Cache::reactivate(const PointerPtr& pointer)
{
    // A null pointer is ignored here, whereas play throws for one.
    if (!pointer) {
        return;
    }
    for (const auto& region : pointers) {
        if (sameRegion(*region, *pointer)) {
            region->state = Pointer::kResident;
            return;
        }
    }
}

bool Cache::contains(const PointerPtr& pointer) const
{
    if (!pointer) {
        return false;
    }
    return std::any_of(pointers.begin(), pointers.end(),
                       [&](const PointerPtr& region) { return sameRegion(*region, *pointer); });
}

}  // namespace velora
