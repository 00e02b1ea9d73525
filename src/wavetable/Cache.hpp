#pragma once

#include <cstdint>
#include <memory>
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

    Cache(uint32_t size, uint32_t granularity, bool preloadAll);

    // The same memory with the same regions; the region objects are shared.
    std::shared_ptr<Cache> clone() const;

    uint32_t getSize() const { return size; }
    uint32_t getGranularity() const { return granularity; }
    bool isPreloadAll() const { return preloadAll; }
    const std::vector<PointerPtr>& getPointers() const { return pointers; }

private:
    uint32_t size;
    uint32_t granularity;
    // Every wave is loaded once at the start, so every placement is at 0.
    bool preloadAll;
    // Ascending by position.
    std::vector<PointerPtr> pointers;
};

}  // namespace velora
