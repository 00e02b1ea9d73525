// Instruction generation for the nodes that bring waves into the cache or
// describe them to the table map: loads, plain loads and table entries.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/CacheException.hpp"
#include "wavetable/PlannerAsmHelpers.hpp"

#include <algorithm>

namespace velora {

namespace {
// A region of at least this many bytes takes an indexed wave in two halves.
constexpr uint32_t kSmallIndexedRegion = 4096;
// The table map's entries: the wave's address at k, its play word at k +
// kPlayWordEntries, its length at k + kLengthEntries.
constexpr int32_t kPlayWordEntries = 1024;
// With tableIndex 5, the address goes to entry 5, the play word to entry 1029 and the length to
// entry 2053.
constexpr int32_t kLengthEntries = 2048;
}  // namespace

std::vector<Asm> PrefetchPlanner::loadSequence(const NodePtr& node)
{
    std::vector<Asm> entries;
    // A load without a wave emits the shared play word only when commonConfigValid holds;
    // otherwise it emits nothing.
    if (!node->getWave()) {
        if (commonConfigValid) {
            // Every play uses one configuration: it is set once, here,
            // instead of at each play.
            commonConfig = commonConfigNode->config;
            appendPlayWord(entries, commonConfig, node->globalRate);
        }
        return entries;
    }
    NodeInfo* found = nodeInfo.find(node.get());
    // Loads that the planning gave no region, or gave a zero-size region, emit no instructions.
    if (!found || !found->cacheRegion || found->cacheRegion->size == 0) {
        return entries;
    }
    NodeInfo& loadInfo = *found;
    const Cache::Pointer& region = *loadInfo.cacheRegion;
    // The wave named by the node is preferred, and the region's wave is the fallback.
    const std::shared_ptr<WaveformIR> wave = waveOf(*node) ? waveOf(*node) : region.wave;
    if (!wave) {
        return entries;
    }
    // The register is allocated lazily and stored in the node's info, so tableSequence and
    // playedPart later read the same register.
    if (!loadInfo.waveAddressReg.isValid()) {
        loadInfo.waveAddressReg = freshPlannerRegister();
    }
    const AsmRegister source = loadInfo.waveAddressReg;
    const AsmRegister target = loadInfo.cachePositionReg;
    const bool preload = config->devicePropsFlag;
    appendEntries(entries, asmCommands->ADDI(source, kR0, AsmValue(wave->globalAddress)));
    // The cache position is loaded only when streaming and only when the node has a successor.
    if (!preload && node->next) {
        appendEntries(entries, asmCommands->ADDI(target, kR0, AsmValue(region.position)));
    }

    const auto prefetch = [&](AsmRegister from, AsmRegister to, uint32_t bytes) {
        entries.push_back(asmCommands->PRF(from, to, static_cast<int32_t>(bytes)));
    };
    // For indexed loads, the sample offset converted to bytes is added to the source address
    // before prefetching. A double-buffered region waits first.
    if (hasIndexOffset(*node)) {
        if (region.segments > 1) {
            entries.push_back(asmCommands->WWVF());
        }
        const AsmRegister t = freshPlannerRegister();
        appendIndexOffset(entries, *node, t);
        entries.push_back(asmCommands->ADDR(source, t));
        // A region under 4096 bytes waits and takes the whole region. A larger one prefetches
        // half: 8192 gives 4096, capped by limitPrefetchLength.
        if (region.size < kSmallIndexedRegion) {
            entries.push_back(asmCommands->WWVF());
            prefetch(source, target, limitPrefetchLength(region.size));
        } else {
            prefetch(source, target, limitPrefetchLength(region.size / 2));
        }
    } else if (preload) {
        // When preloading, only resident waves are prefetched, with r0 as the target.
        if (loadInfo.resident) {
            prefetch(source, kR0, limitPrefetchLength(region.size));
        }
    } else if (region.segments > 1) {
        // A double-buffered stream starts with its first half.
        prefetch(source, target, region.size / 2);
    } else if (region.size == deviceConstants->waveMemorySize) {
        // One prefetch cannot fill the whole memory: two halves.
        const uint32_t half = region.size / 2;
        // For a 65536-byte memory, the first 32768 bytes go from source to target. Then a is set
        // to target+32768 and b to source+32768, and after a wait the second half follows.
        prefetch(source, target, half);
        const AsmRegister a = freshPlannerRegister();
        const AsmRegister b = freshPlannerRegister();
        appendEntries(entries, asmCommands->ADDI(a, target, AsmValue(half)));
        appendEntries(entries, asmCommands->ADDI(b, source, AsmValue(half)));
        entries.push_back(asmCommands->WPRF());
        prefetch(b, a, half);
    } else {
        prefetch(source, target, region.size);
    }
    // Streaming loads end with WPRF; preload sequences leave it out.
    if (!preload) {
        entries.push_back(asmCommands->WPRF());
    }
    return entries;
}

// Sets the wave address register and prefetches to r0, either the whole wave or, for an indexed
// node, the part being played. No WPRF is added.
std::vector<Asm> PrefetchPlanner::plainLoadSequence(const NodePtr& node)
{
    std::vector<Asm> entries;
    const std::shared_ptr<WaveformIR> wave = waveOf(*node);
    if (!wave) {
        return entries;
    }
    NodeInfo& loadInfo = info(node);
    if (!loadInfo.waveAddressReg.isValid()) {
        loadInfo.waveAddressReg = freshPlannerRegister();
    }
    appendEntries(entries, asmCommands->ADDI(loadInfo.waveAddressReg, kR0, AsmValue(wave->globalAddress)));
    uint32_t bytes = wave->getByteSize();
    if (hasIndexOffset(*node)) {
        // The indexed part is channels × length × 2 bytes; for example, 2 channels of 1000 samples
        // gives 4000 bytes.
        bytes = uint32_t{wave->getChannels()} * static_cast<uint32_t>(node->length) * 2;
        const AsmRegister t = freshPlannerRegister();
        appendIndexOffset(entries, *node, t);
        entries.push_back(asmCommands->ADDR(loadInfo.waveAddressReg, t));
    }
    entries.push_back(asmCommands->PRF(loadInfo.waveAddressReg, kR0, static_cast<int32_t>(limitPrefetchLength(bytes))));
    return entries;
}

std::vector<Asm> PrefetchPlanner::tableSequence(const NodePtr& node)
{
    std::vector<Asm> entries;
    // Throws when the linked load has expired or was given no region.
    const NodePtr load = node->loadNode.lock();
    const NodeInfo* loadFound = load ? nodeInfo.find(load.get()) : nullptr;
    if (!loadFound || !loadFound->cacheRegion) {
        // An entry that described nothing would leave the table index
        // playing whatever it held before, unnoticed.
        throw CacheException(ErrorMessages::text(msg::kCacheMemoryFull));
    }
    const Cache::PointerPtr region = loadFound->cacheRegion;
    // Recording this lets getTableEntryMask and hasTableEntryFlag include table entries along with
    // plays.
    recordedConfigs.push_back(node->config);
    const AsmRegister a = freshPlannerRegister();
    const AsmRegister b = freshPlannerRegister();
    // The play word entry is always written. The address and length entries are written only for a
    // non-empty region.
    appendEntries(entries, asmCommands->ADDI(b, kR0, AsmValue(node->config.toWord(node->globalRate))));
    appendEntries(entries, asmCommands->SMAP(a, b, node->tableIndex + kPlayWordEntries));
    if (region->size > 0) {
        // playedPart may append offset instructions to entries, and these must come before the
        // SMAP that reads part.address.
        const PlayedPart part = playedPart(entries, *node, *region, info(node));
        appendEntries(entries, asmCommands->SMAP(a, part.address, node->tableIndex));
        appendEntries(entries, asmCommands->ADDI(b, kR0, AsmValue(part.bytes)));
        appendEntries(entries, asmCommands->SMAP(a, b, node->tableIndex + kLengthEntries));
    }
    return entries;
}

// Picks the address register and byte count of the part a table entry plays, from whether the node
// is indexed and whether waves are preloaded.
PrefetchPlanner::PlayedPart PrefetchPlanner::playedPart(std::vector<Asm>& entries, const Node& node,
                                                        const Cache::Pointer& region, const NodeInfo& own)
{
    const std::shared_ptr<WaveformIR> wave = waveOf(node) ? waveOf(node) : region.wave;
    const uint32_t channels = wave ? wave->getChannels() : 1;
    const uint32_t indexedBytes = channels * static_cast<uint32_t>(node.length) * 2;
    const bool preload = config->devicePropsFlag;
    PlayedPart part;
    // The streamed indexed part already starts at the cache position, since loadSequence added the
    // offset to the source. Regions of 4096 bytes or more count half, matching the half prefetch:
    // 2 channels of 1000 samples gives 2000 bytes.
    if (hasIndexOffset(node) && !preloadAll) {
        // A large region holds the indexed part in two halves.
        part.address = own.cachePositionReg;
        part.bytes = region.size < kSmallIndexedRegion ? indexedBytes : indexedBytes / 2;
    } else if (hasIndexOffset(node)) {
        part.bytes = indexedBytes;
        const AsmRegister t = freshPlannerRegister();
        appendIndexOffset(entries, node, t);
        // Under preload the offset is added to the wave address register, and otherwise to the
        // cache position register.
        entries.push_back(asmCommands->ADDR(t, preload ? own.waveAddressReg : own.cachePositionReg));
        part.address = t;
    } else {
        // A whole wave is split over its segments, with at least one and exactly one under
        // preload. For example, 6000 bytes over 2 segments gives 3000.
        const int32_t segments = preload ? 1 : std::max(own.segmentCount, 1);
        part.bytes = (wave ? wave->getByteSize() : 0) / static_cast<uint32_t>(segments);
        part.address = preload ? own.waveAddressReg : own.cachePositionReg;
    }
    return part;
}

}  // namespace velora
