#pragma once

#include "frontend/AsmRegister.hpp"
#include "wavetable/Cache.hpp"

#include <cstdint>
#include <memory>

namespace velora {

// What the prefetch planner knows about one node of the play/load graph.
// A node no planning step has touched reads as these defaults.
struct NodeInfo {
    // The wave's address in wave memory: a load's in preload mode, and that
    // of a play streamed in segments.
    AsmRegister waveAddressReg;
    // The wave's position in cache memory: a load's outside preload mode.
    AsmRegister cachePositionReg;
    // The mode cache planning hands to Cache::play for this play.
    uint32_t playMode = 3;
    // Alternative paths that may need cache room at this node.
    int32_t pathCount = 1;
    // How often load hoisting pushed this load into a loop body, net.
    int32_t loopLevel = 0;
    // Segments in which the play's wave goes through the cache; 1 is whole.
    int32_t segmentCount = 1;
    // Free cache bytes at this node during cache planning.
    uint32_t freeCache = 0;
    // A preload's copy of its wave's resident flag.
    bool resident = false;
    // Where load hoisting is with the node's next: not yet handled the
    // node, still to take its next, or taken it.
    enum class NextTaken : uint8_t { eNOT_REACHED, ePENDING, eTAKEN };
    NextTaken hoistNext = NextTaken::eNOT_REACHED;
    // Last, so that the small fields above share their padding: the
    // planner keeps one of these for every node of the program.
    Cache::PointerPtr cacheRegion;
};

}  // namespace velora
