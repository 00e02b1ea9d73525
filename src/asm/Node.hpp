#pragma once

#include "asm/NodeType.hpp"
#include "asm/PlayConfig.hpp"
#include "asm/WaveSlots.hpp"
#include "frontend/AsmRegister.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velora {

// A node of the play/load/branch/loop graph. Placeholder entries carry nodes
// so that the wave planner can walk the program's control flow. The
// placeholder's `node` and the parents' next/branches/loop own nodes; parent,
// play and loadNode are weak and never keep a node alive.
//
// The graph's edits (linkParents, removeNode, replaceChild, insertBefore)
// are in GraphLinks.hpp, the planner's moves (swapNodes, cloneLoadNode) in
// NodeMoves.hpp, the walks in GraphWalks.hpp. A chain is as long as the
// program, so only the nesting of branches and loops, which the evaluation
// depth bounds, may set a recursion's depth.
class Node : public std::enable_shared_from_this<Node> {
public:
    using Ptr = std::shared_ptr<Node>;
    using WeakPtr = std::weak_ptr<Node>;
    using Waves = WaveSlots;

    // Draws the next node identity; `deviceCount` empty wave slots, which
    // take no memory until a wave is set.
    Node(int type, int asmId, int deviceCount);

    // Stores every field as given, for the JSON reader; draws no identity.
    Node(int32_t nodeId, int32_t asmId, Waves wavesPerDev, int32_t deviceIndex, int32_t type,
         const PlayConfig& config, const PlayConfig& currentCwvf, AsmRegister indexOffsetReg,
         int32_t length, AsmRegister lengthReg, int32_t tableIndex, Ptr next,
         std::vector<Ptr> branches, Ptr loop, WeakPtr parent, int32_t globalRate,
         uint32_t defaultPrecompFlags, bool loopBodyRunsAtLeastOnce,
         bool branchMaySkipAllBodies, int32_t trig);

    // Frees the nodes this one alone owns without recursing: a chain is as
    // long as the program, far deeper than the call stack.
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The identity counter of the compile on this thread; the compile
    // pipeline resets it only when the record list is re-read from its text
    // form.
    static void resetIdCounter(int32_t value = 0);

    void setWaves(Waves&& waves, int deviceIndex);
    void setWave(std::string name, int index);
    std::optional<std::string> getWave() const;

    int32_t nodeId;
    int32_t asmId;
    WeakPtr loadNode;
    Waves wavesPerDev;
    int32_t deviceIndex = -1;
    int32_t type;
    PlayConfig config;
    PlayConfig currentCwvf;
    AsmRegister indexOffsetReg;
    int32_t length = 0;
    AsmRegister lengthReg;
    int32_t tableIndex = -1;
    std::vector<WeakPtr> play;
    Ptr next;
    std::vector<Ptr> branches;
    Ptr loop;
    WeakPtr parent;
    int32_t globalRate = -1;
    uint32_t defaultPrecompFlags = 0;
    bool loopBodyRunsAtLeastOnce = false;
    bool branchMaySkipAllBodies = false;
    int32_t trig = 0;

    // The number of the wave planner's record of this node
    // (wavetable/NodeInfoTable.hpp), so that the planner finds it without a
    // hash; the planner checks it against its own table.
    static constexpr uint32_t kNoPlannerSlot = UINT32_MAX;
    uint32_t plannerSlot = kNoPlannerSlot;
};

}  // namespace velora
