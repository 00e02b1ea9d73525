#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velora {

class WaveformIR;

// The planner's picture of the instrument's waveform cache memory: which
// byte regions hold which waves while the program runs. Branch and loop
// bodies are planned on clones, which share the region objects (so a play
// seen in one view is seen in all) but keep their own region lists.
class Cache {
public:
    // One region of the cache memory. Held by shared pointer: the caches that
    // list it and the planner's records of the loads that use it see one object.
    struct Pointer {
        // Region states.
        static constexpr int32_t kResident = 0;
        static constexpr int32_t kPlayingLastUse = 1;  // freed by the next play
        static constexpr int32_t kPlayingKept = 2;     // resident again after the next play
        static constexpr int32_t kFree = 3;

        uint32_t position = 0;
        uint32_t size = 0;
        // Double buffer: XNOR with one half's address gives the other half's.
        uint32_t toggleMask = 0;
        // Above 1: the wave is streamed through the region in that many parts.
        int32_t segments = 1;
        std::shared_ptr<WaveformIR> wave;
        int32_t state = kFree;
    };
    using PointerPtr = std::shared_ptr<Pointer>;
    // Wave name to locked; a locked wave's region is not given away.
    using LockTable = std::unordered_map<std::string, bool>;

    // Modes of allocateRegion.
    static constexpr int32_t kWholeRegion = 0;
    static constexpr int32_t kDoubleBuffer = 1;
    // The play mode that frees a region at the next play.
    static constexpr int32_t kPlayLastUse = 3;

    Cache(uint32_t size, uint32_t granularity, bool preloadAll);

    // The same memory with the same regions; the region objects are shared.
    std::shared_ptr<Cache> clone() const;

    // Where a region of size bytes could go; not yet listed (except as the
    // first region of an empty list). With search clear, right behind the
    // last region when it fits there; otherwise the best-fitting gap between
    // the regions that are in use, or the space behind them.
    // CacheException (msg::kCacheMemoryFull) when nothing fits.
    PointerPtr getBestPosition(uint32_t size, const LockTable& locks, bool search);
    // A resident region of the size rounded up to the granularity (twice the
    // granularity for a double buffer), listed in place of what it overlaps.
    PointerPtr allocateRegion(const std::shared_ptr<WaveformIR>& wave, uint32_t size, const LockTable& locks,
                              int32_t mode);
    // The wave whole when force is set or it is smaller than the free space
    // divided by divisor; otherwise a double buffer it is streamed through.
    // CacheException (msg::kCacheMemoryFull) when the split has no size.
    PointerPtr allocate(const std::shared_ptr<WaveformIR>& wave, uint32_t waveBytes, const LockTable& locks,
                        uint32_t divisor, bool force);
    // Lists the region in position order, dropping every region it overlaps.
    void insert(const PointerPtr& pointer);
    // Frees (or makes resident again) the region that played last, then
    // marks the one at the pointer's place as playing. CacheException
    // (msg::kPlayNullPointer) for a null pointer.
    void play(const PointerPtr& pointer, int32_t mode);
    // The listed region equal to the pointer becomes resident again.
    void reactivate(const PointerPtr& pointer);
    bool contains(const PointerPtr& pointer) const;
    static bool isWaveInUse(const std::string& name, const LockTable& locks);

    uint32_t getSize() const { return size; }
    uint32_t getGranularity() const { return granularity; }
    bool isPreloadAll() const { return preloadAll; }
    const std::vector<PointerPtr>& getPointers() const { return pointers; }

private:
    // Bytes of the regions in use, counted against the cache size.
    uint32_t freeSpace() const;
    uint64_t alignmentFor(int32_t mode) const;
    PointerPtr searchGap(PointerPtr made, uint32_t size, const LockTable& locks) const;

    uint32_t size;
    uint32_t granularity;
    // Every wave is loaded once at the start, so every placement is at 0.
    bool preloadAll;
    // Ascending by position.
    std::vector<PointerPtr> pointers;
};

// Same place, same size and the same wave (by name).
bool sameRegion(const Cache::Pointer& a, const Cache::Pointer& b);

}  // namespace velora
