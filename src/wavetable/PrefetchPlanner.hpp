#pragma once

#include "asm/Asm.hpp"
#include "asm/PlayConfig.hpp"
#include "support/Reporter.hpp"
#include "wavetable/Cache.hpp"
#include "wavetable/NodeInfo.hpp"
#include "wavetable/NodeInfoTable.hpp"
#include "wavetable/ProgramInsertions.hpp"
#include "wavetable/UsedWaveList.hpp"

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velora {

class AsmCommands;
class CancelCallback;
class LoadPlanningWalk;
class Node;
class WaveformIR;
class WavetableIR;
struct AWGCompilerConfig;
struct DeviceConstants;

// Decides, for one compiled program, where each wave sits in the waveform
// cache memory, when it is loaded and which registers carry its addresses,
// and finally replaces the program's placeholder entries by instructions.
//
// It works on the play/load graph that the placeholders carry, starting at
// `root`, the load placeholder at the start of every program. The compiler's
// waveform stage builds one planner per compile and calls, in this order:
// analyzeGraph, getUsedWaveforms, (FIFO play only) markFixedWaveforms,
// planCache, generateAsmList, and the two channel summaries.
//
// The steps live in PrefetchPlanner*.cpp by topic. The state is private: the
// steps hand it on to each other, and tests reach it through their probe.
class PrefetchPlanner {
public:
    using NodePtr = std::shared_ptr<Node>;
    using WaveList = std::vector<std::shared_ptr<WaveformIR>>;

    PrefetchPlanner(const AWGCompilerConfig& config, const DeviceConstants& deviceConstants,
                    std::shared_ptr<AsmCommands> asmCommands, NodePtr root, std::shared_ptr<WavetableIR> wavetable,
                    Reporter warning, std::weak_ptr<CancelCallback> cancel);

    // ---- the waveform stage's calls, in order
    void analyzeGraph();
    // The device's waves in order of first use that the wave table knows;
    // std::out_of_range "invalid vector subscript" for a device it lacks.
    WaveList getUsedWaveforms(uint64_t deviceIndex) const;
    void markFixedWaveforms();
    void planCache();
    std::vector<Asm> generateAsmList(std::vector<Asm> program);
    // Over the play configurations that generation wrote into the program:
    // the OR of the complemented suppress fields, and whether one is a
    // four-channel play.
    uint32_t getTableEntryMask() const;
    bool hasTableEntryFlag() const;

    // ---- memory measures over the used waves
    // The devices measured: all of a VESKA sequencer with several devices,
    // otherwise the configured one. The largest value over them.
    uint32_t getWaveMemoryExtent() const;
    uint32_t getTotalWaveBytes() const;

    // ---- per-node records
    // Creates the record with its defaults on first access.
    NodeInfo& info(const NodePtr& node) { return nodeInfo[node]; }
    // Never creates one: std::out_of_range "invalid unordered_map<K, T> key".
    const NodeInfo& existingInfo(const NodePtr& node) const;
    // Adds each wave the node names to its device's used-wave list.
    void recordUsedWaves(const Node& node);

    // ---- graph edits shared by the planning steps
    // Puts newNode in front of node, in node's place below node's parent
    // (forwards to asm/GraphLinks.hpp).
    static void insertBefore(NodePtr node, NodePtr newNode);
    // The play (or table node) is served by the load and shares its register.
    void attachPlayToLoad(const NodePtr& play, const NodePtr& load, bool preload);
    // Whether the node hangs below its parent (a removed node still names
    // the parent it had).
    static bool isLinked(const Node& node);

    // ---- graph analysis: analyzeGraph runs the three passes from root
    // Gives plays and table nodes their loads, moves the load of a locked
    // wave to its lock, drops empty branch bodies, copies setvars to the
    // head of the loop bodies around them and records the used waves.
    void planLoads(const NodePtr& start);
    // How many alternative paths compete for cache room at each node.
    void countPaths(const NodePtr& start);
    // Pads played waves to their aligned length and decides which plays
    // stream their wave in several segments.
    void planSegments(const NodePtr& start);
    // A new load for a play or table node that has none (not yet in the
    // graph), or empty.
    NodePtr createLoad(const NodePtr& node);
    void addLoadForPlay(const NodePtr& node);
    // newLoad takes over the plays of oldLoad, which leaves the graph; true
    // when a node really left it.
    bool mergeLoads(const NodePtr& oldLoad, const NodePtr& newLoad);
    // Drops the empty entries of a branch node, or the node itself when none
    // is left, and hands what is to be walked to the walk.
    void pruneBranch(const NodePtr& branch, LoadPlanningWalk& walk);
    // Copies the setvar to the head of every loop body around it (the loops
    // the walk knows for it).
    void copySetVarIntoLoops(const NodePtr& setVar, LoadPlanningWalk& walk);
    void markWavesNeedLoad(const std::vector<std::string>& names);
    // The load of the first play of a locked wave behind the lock moves to
    // the lock (only without the preload flag).
    void moveLoadToLock(const NodePtr& lock);
    // Pads the wave with zeros to its aligned length.
    void alignPlayedWave(WaveformIR& wave) const;
    // In how many segments the play streams its wave through the cache (1:
    // the wave fits at once).
    int32_t segmentsForPlay(const Node& play, const WaveformIR& wave) const;

    // ---- load hoisting: moves loads up while the free cache allows, out
    // of loop bodies (leaving a copy at the body's end) and merges loads of
    // one wave
    // What the hoisting rule did to one load.
    struct HoistStep {
        enum Kind { eSTAY, eMERGED, eMOVED };
        Kind kind = eSTAY;
        // Merged or moved: the node that now hangs where the load hung.
        NodePtr slot;
        // The copy left at the end of the loop body that the load left, and
        // the node it was appended to.
        NodePtr clone;
        NodePtr cloneBehind;
    };
    // Cache mode only. Each node is handled once, a moved load again at
    // each of its new places.
    void hoistLoads(const NodePtr& start);
    // Applies the rule for a load that hangs below its parent, once.
    HoistStep hoistLoad(const NodePtr& load);
    // Loads in a row behind a sync_brenlo node move above it, in order.
    void hoistLoadsAboveSync(const NodePtr& start);
    // Same wave, segment count and index register.
    bool isSameLoad(const NodePtr& a, const NodePtr& b) const;

    // ---- cache planning steps
    // Preload mode: one load per used wave that needs one, right behind
    // start, taking over the loads of that wave below. The last inserted
    // load, or start when none was inserted.
    NodePtr insertPreloads(const NodePtr& start);
    // The node that synchronises the start for the AWG kind, or none.
    NodePtr makeStartSyncNode(const Node& start) const;
    // Plans the chain that starts at start on the given view of the cache.
    void planNode(const NodePtr& start, const std::shared_ptr<Cache>& view);
    // Gives the load its cache region, or merges it into the load that
    // holds its wave still; false when the load left the graph.
    bool planLoad(const NodePtr& load, Cache& view);
    // VLAWGCompilerException (msg::kPrefetchError) for a play without load.
    void planPlay(Node& play, Cache& view);
    // The load of a streamed wave keeps its first play; the later ones get
    // loads of their own in front of them.
    void giveLaterPlaysTheirLoads(const NodePtr& load);
    // A load in the graph of the region's wave (the first in a search from
    // root that looks at next chains first), or empty.
    NodePtr findLoadOfWave(const Cache::PointerPtr& region);
    // Writes into every node of the chain from start (and the bodies below
    // it) the play configuration, global rate and precompensation flags in
    // force there, taking the state in front of start from start itself;
    // finds whether all plays share one configuration. VLAWGCompilerException
    // (msg::kPrecompFlagsDifferInBranches, msg::kPrecompFlagsUnknownAfterLoop)
    // where the precompensation flags become ambiguous.
    void propagatePlayConfig(const NodePtr& start);

    // ---- debugging
    // The planned graph from node (root when empty), one line per node.
    void printTree(const NodePtr& node, int32_t indent, std::ostream& out = std::cout) const;
    // Cache bytes that the loads below node claim and its plays free.
    uint32_t getMemoryDemand(const NodePtr& node) const;

    // ---- instruction generation steps
    // The program being built is collected as insertions into the original;
    // a node's instructions go in front of its placeholder entry.
    void emitRootAsm(ProgramInsertions& program, const NodePtr& first);
    // VLAWGCompilerException (msg::kInvalidIdentifierPlacingPlay) when no entry has the node's asmId.
    void emitNodeAsm(ProgramInsertions& program, const NodePtr& node);
    // The longest prefetch one instruction may ask for.
    uint32_t limitPrefetchLength(uint32_t bytes) const;

    // ---- play instructions
    // Whether the play must set its own play word: the word in force where
    // it starts may differ from its own.
    bool needsCwvf(const NodePtr& play) const;
    // A play of bytes from the address; lengths that do not fit the
    // immediate go through a fresh register.
    std::vector<Asm> emitWavePlay(AsmRegister address, int32_t bytes, bool now);
    // A play whose sample count the program holds in lengthReg.
    std::vector<Asm> emitRegisterLengthPlay(AsmRegister address, AsmRegister lengthReg, bool now);
    // A play of nothing that holds the output (hold) or stays silent for
    // length, which is added to lengthReg when that is present.
    std::vector<Asm> emitSuppressedPlay(bool hold, AsmRegister lengthReg, int32_t length);
    // A play of a wave streamed through a double-buffered cache region: each
    // half plays while the next part is prefetched into the other.
    std::vector<Asm> emitStreamedPlay(const NodePtr& play);
    // One half of a streamed play, under its label; the address moves to
    // the other half.
    void emitStreamChunk(std::vector<Asm>& entries, bool now, const std::string& labelText, AsmRegister address,
                         int32_t bytes, uint32_t toggleMask);

private:
    friend class PrefetchPlannerProbe;

    // ---- state
    const AWGCompilerConfig* config;
    const DeviceConstants* deviceConstants;
    NodeInfoTable nodeInfo;
    std::unordered_map<std::string, bool> lockedWaves;
    NodePtr root;
    std::shared_ptr<AsmCommands> asmCommands;
    std::shared_ptr<Cache> cache;
    std::vector<UsedWaveList> usedWaves;
    int32_t maxPathCount = 1;
    bool preloadAll = false;
    // A channelMask of all ones: no play configuration found yet.
    PlayConfig commonConfig;
    std::vector<PlayConfig> recordedConfigs;
    NodePtr commonConfigNode;
    bool commonConfigValid = false;
    std::shared_ptr<WavetableIR> wavetable;
    Reporter warning;
    std::weak_ptr<CancelCallback> cancel;

    // The devices that the memory measures look at.
    std::vector<uint64_t> measuredDevices() const;

    // The steps of propagatePlayConfig for plays and table nodes, branches
    // and loops; they update the state carried along the chain.
    void propagateAtPlay(Node& play, PlayConfig& current, int32_t rate, uint32_t precomp);
    void propagateAtBranch(Node& branch, PlayConfig& current, int32_t rate, uint32_t& precomp);
    void propagateAtLoop(Node& loop, PlayConfig& current, int32_t& rate, uint32_t& precomp);

    // The loads of each wave in findLoadOfWave's search order, built on
    // first use; entries that left the graph are skipped from the front.
    struct LoadList {
        std::vector<NodePtr> nodes;
        std::size_t first = 0;
    };
    std::unordered_map<std::string, LoadList> loadsOfWave;
    bool loadsIndexed = false;
    void indexLoadsOfWaves();
    void forgetLoadsOfWaves();

    // The instructions of one node kind, for emitNodeAsm.
    std::vector<Asm> loadSequence(const NodePtr& node);
    std::vector<Asm> plainLoadSequence(const NodePtr& node);
    std::vector<Asm> tableSequence(const NodePtr& node);
    std::vector<Asm> playSequence(const NodePtr& node);
    // The played part of a whole or indexed play, behind its play word.
    void appendCachedPlay(std::vector<Asm>& entries, const NodePtr& node, const NodeInfo& loadInfo);
    // The play of a dummy play whose load holds nothing in the cache.
    void appendDummyPlay(std::vector<Asm>& entries, const Node& node);
    // Sets the play word: a cwvf, or through a fresh register when the word
    // is too wide for its immediate.
    void appendPlayWord(std::vector<Asm>& entries, const PlayConfig& playConfig, int32_t globalRate);
    // Adds to t the node's index offset scaled to bytes, for the wave's
    // channels; the caller then adds t to the base register.
    void appendIndexOffset(std::vector<Asm>& entries, const Node& node, AsmRegister t);
    // The register and byte count that a play or table entry starts from;
    // may append the index-offset scaling.
    struct PlayedPart {
        AsmRegister address;
        uint32_t bytes = 0;
    };
    PlayedPart playedPart(std::vector<Asm>& entries, const Node& node, const Cache::Pointer& region,
                          const NodeInfo& own);
    std::shared_ptr<WaveformIR> waveOf(const Node& node) const;
    // The walks of needsCwvf above a play that is a branch entry.
    bool branchEntryNeedsCwvf(const NodePtr& play, const NodePtr& parent) const;
    void printChain(const NodePtr& first, int32_t indent, std::ostream& out) const;
    // One line of the printed tree per kind of node; printOtherLine is false
    // for a kind that ends the chain's printing.
    void printLoadLine(const NodePtr& n, std::ostream& out) const;
    void printPlayLine(const NodePtr& n, std::ostream& out) const;
    bool printOtherLine(const NodePtr& n, std::ostream& out) const;
    // The register a load or play line names: the wave-address register when
    // waves are preloaded, else the cache-position register.
    int32_t printedRegister(const NodeInfo& info) const;
};

}  // namespace velora
