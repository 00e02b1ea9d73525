// Instruction generation for plays: the play word when the play needs its
// own, and the play of the wave from the cache, streamed through a double
// buffer, or, for a dummy play, of nothing.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/AsmCommandWords.hpp"
#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "frontend/CompileCounters.hpp"
#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/CacheException.hpp"
#include "wavetable/PlannerAsmHelpers.hpp"
#include "wavetable/PlayConfigPropagation.hpp"

#include <algorithm>

namespace velora {

namespace {
// Lengths from this value on do not fit the play instructions' immediate.
constexpr uint32_t kLongestImmediateLength = 0xFFFFF;
// appendCachedPlay fetches and plays a second part for an indexed play only when the region has at
// least this many bytes and preloadAll is unset.
constexpr uint32_t kSmallIndexedRegion = 4096;
}  // namespace

// Builds one play node's instructions from its load's cache region. A region of several segments
// is streamed in a loop when devicePropsFlag is unset; other regions get a direct cached play; a
// dummy gets a play of nothing. Any play word comes first. A non-dummy whose region is empty gets
// at most the play word.
std::vector<Asm> PrefetchPlanner::playSequence(const NodePtr& node)
{
    std::vector<Asm> entries;
    const NodePtr load = node->loadNode.lock();
    const NodeInfo* loadFound = load ? nodeInfo.find(load.get()) : nullptr;
    const bool hasRegion = loadFound && loadFound->cacheRegion;
    if (!hasRegion && !node->config.dummy) {
        // Generating nothing would drop the play from the program unnoticed.
        throw CacheException(ErrorMessages::text(msg::kCacheMemoryFull));
    }
    if (!commonConfigValid && needsCwvf(node)) {
        appendPlayWord(entries, node->config, node->globalRate);
    }
    if (hasRegion && loadFound->cacheRegion->size > 0) {
        const NodeInfo& loadInfo = *loadFound;
        if (!config->devicePropsFlag && loadInfo.cacheRegion->segments > 1) {
            appendEntries(entries, emitStreamedPlay(node));
        } else {
            appendCachedPlay(entries, node, loadInfo);
        }
    } else if (node->config.dummy) {
        appendDummyPlay(entries, *node);
    }
    return entries;
}

// On devices outside the Veska mask, a part as large as the wave memory plays in two halves. For
// 0x200000 bytes each half is 0x100000, above 0xFFFFF, so emitWavePlay puts each length in a
// register. The second start goes to a fresh register, which leaves part.address unchanged.
void PrefetchPlanner::appendCachedPlay(std::vector<Asm>& entries, const NodePtr& node, const NodeInfo& loadInfo)
{
    const NodeInfo& own = existingInfo(node);
    const Cache::Pointer& region = *loadInfo.cacheRegion;
    const bool now = node->config.now;
    const PlayedPart part = playedPart(entries, *node, region, own);
    if (!isKindInMask(config->deviceType, awgmask::kVeska) && part.bytes == deviceConstants->waveMemorySize) {
        // One play cannot cover the whole memory: two halves.
        const uint32_t half = part.bytes / 2;
        appendEntries(entries, emitWavePlay(part.address, static_cast<int32_t>(half), now));
        const AsmRegister r = freshPlannerRegister();
        appendEntries(entries, asmCommands->ADDI(r, part.address, AsmValue(half)));
        appendEntries(entries, emitWavePlay(r, static_cast<int32_t>(half), now));
    } else {
        appendEntries(entries, emitWavePlay(part.address, static_cast<int32_t>(part.bytes), now));
    }
    if (hasIndexOffset(*node) && !preloadAll && region.size >= kSmallIndexedRegion) {
        // The load brought the first half; the second follows into the
        // region's other half while the first plays.
        const AsmRegister a = freshPlannerRegister();
        const AsmRegister b = freshPlannerRegister();
        // a points past the first part in wave memory and b points past it in the cache. The
        // second part has the first's byte count, and its play from b comes after PRF and WPRF.
        appendEntries(entries, asmCommands->ADDI(a, loadInfo.waveAddressReg, AsmValue(part.bytes)));
        appendEntries(entries, asmCommands->ADDI(b, own.cachePositionReg, AsmValue(part.bytes)));
        entries.push_back(asmCommands->PRF(a, b, static_cast<int32_t>(part.bytes)));
        entries.push_back(asmCommands->WPRF());
        appendEntries(entries, emitWavePlay(b, static_cast<int32_t>(part.bytes), now));
    }
}

// Plays from address R0. The length is taken as at least zero and sized for one channel and the
// device minimum. A base-rate hold play becomes a suppressed play of half those bytes, and a
// length register other than R0 is read at run time.
void PrefetchPlanner::appendDummyPlay(std::vector<Asm>& entries, const Node& node)
{
    const uint32_t bytes = waveformByteSize(1, static_cast<uint32_t>(std::max(node.length, 0)),
                                            static_cast<uint32_t>(deviceConstants->minWaveLength), *deviceConstants);
    if (isBaseRateHoldPlay(node, *deviceConstants)) {
        appendEntries(entries, emitSuppressedPlay(node.config.hold, node.lengthReg, static_cast<int32_t>(bytes / 2)));
    } else if (node.lengthReg.isValid() && !(node.lengthReg == kR0)) {
        appendEntries(entries, emitRegisterLengthPlay(kR0, node.lengthReg, node.config.now));
    } else {
        appendEntries(entries, emitWavePlay(kR0, static_cast<int32_t>(bytes), node.config.now));
    }
}

// Emits WVFI when the play must start now, else WVF. Up to 0xFFFFF bytes go in the immediate, with
// R0 as the length register. A count of 0x100000 is instead loaded by ADDI from R0, and the
// immediate is 0. A negative count casts to a large value and takes that path too.
std::vector<Asm> PrefetchPlanner::emitWavePlay(AsmRegister address, int32_t bytes, bool now)
{
    const auto play = [&](AsmRegister length, int32_t value) {
        return now ? asmCommands->WVFI(address, length, value) : asmCommands->WVF(address, length, value);
    };
    std::vector<Asm> entries;
    if (static_cast<uint32_t>(bytes) <= kLongestImmediateLength) {
        entries.push_back(play(kR0, bytes));
        return entries;
    }
    const AsmRegister r = freshPlannerRegister();
    entries = asmCommands->ADDI(r, kR0, AsmValue(static_cast<uint32_t>(bytes)));
    entries.push_back(play(r, 0));
    return entries;
}

std::vector<Asm> PrefetchPlanner::emitRegisterLengthPlay(AsmRegister address, AsmRegister lengthReg, bool now)
{
    // The register counts samples; the play wants bytes.
    const AsmRegister r = freshPlannerRegister();
    // Working on a copy keeps SSL from changing the node's lengthReg.
    std::vector<Asm> entries = asmCommands->ADDI(r, lengthReg, 0);
    entries.push_back(asmCommands->SSL(r));
    entries.push_back(now ? asmCommands->WVFI(address, r, 0) : asmCommands->WVF(address, r, 0));
    return entries;
}

// A hold sets the flag to 1. A longer length puts 0xFFFFF in the immediate and the remainder,
// added to the length register or R0, in a fresh register. For example, 0x180000 gives reg +
// 0x80001, and 0x80001 + 0xFFFFF = 0x180000.
std::vector<Asm> PrefetchPlanner::emitSuppressedPlay(bool hold, AsmRegister lengthReg, int32_t length)
{
    const AsmRegister reg = lengthReg.isValid() ? lengthReg : kR0;
    const int32_t flag = hold ? 1 : 0;
    std::vector<Asm> entries;
    if (length <= static_cast<int32_t>(kLongestImmediateLength)) {
        entries.push_back(asmCommands->WVFS(flag, reg, length));
        return entries;
    }
    // The immediate takes the longest part; the register the rest.
    const AsmRegister r = freshPlannerRegister();
    entries = asmCommands->ADDI(r, reg, length - static_cast<int32_t>(kLongestImmediateLength));
    if (!lengthReg.isValid() && config->channelGrouping > 1) {
        // A granularity of at least 1 keeps the division defined. The length is rounded up to it,
        // raised to the minimum wave length and turned into whole bytes. When those bytes exceed
        // 0xFFFFF and ADDI's last entry is a plain kAddi, an ADDIU of zero on r follows it.
        const uint64_t granularity = std::max<uint64_t>(deviceConstants->waveGranularity, 1);
        const uint64_t rounded = (static_cast<uint64_t>(length) + granularity - 1) / granularity * granularity;
        const uint64_t samples = std::max<uint64_t>(rounded, static_cast<uint64_t>(std::max(deviceConstants->minWaveLength, 0)));
        const uint64_t bytes = (samples * deviceConstants->bitsPerSample + 7) / 8;
        // The devices of one sequencer must run the same instructions, so
        // the start value always takes its two-word form.
        if (entries.back().command.command == words::kAddi && bytes > kLongestImmediateLength) {
            entries.push_back(asmCommands->ADDIU(r, r, AsmValue(0)));
        }
    }
    entries.push_back(asmCommands->WVFS(flag, r, static_cast<int32_t>(kLongestImmediateLength)));
    return entries;
}

// One chunk of the streamed loop: its label, the play of bytes from address, then XNORI of address
// with the region's toggleMask before the next chunk.
void PrefetchPlanner::emitStreamChunk(std::vector<Asm>& entries, bool now, const std::string& labelText,
                                      AsmRegister address, int32_t bytes, uint32_t toggleMask)
{
    entries.push_back(asmCommands->label(labelText));
    appendEntries(entries, emitWavePlay(address, bytes, now));
    appendEntries(entries, asmCommands->XNORI(address, address, AsmValue(toggleMask)));
}

// Plays a region of several segments one half per pass. Each pass plays the half at cache,
// advances source by a half, fetches the next half from source into cache, and loops until source
// reaches end.
std::vector<Asm> PrefetchPlanner::emitStreamedPlay(const NodePtr& node)
{
    const NodePtr load = node->loadNode.lock();
    const NodeInfo& loadInfo = existingInfo(load);
    const NodeInfo& own = existingInfo(node);
    const Cache::Pointer& region = *loadInfo.cacheRegion;
    const std::shared_ptr<WaveformIR> wave = waveOf(*node) ? waveOf(*node) : region.wave;
    const bool now = node->config.now;
    const uint32_t half = region.size / 2;
    const uint32_t segments = static_cast<uint32_t>(region.segments);
    const uint32_t channels = wave ? wave->getChannels() : 1;

    // Bytes to play are the wave's size when there is no length, else channels × length × 2. With
    // a region size of 0x1000 and 3 segments, a total of 0x1400 is below 0x1800, so rest is 0x400
    // and the loop covers 0x1000.
    uint32_t total = node->length == 0 ? (wave ? wave->getByteSize() : 0)
                                       : channels * static_cast<uint32_t>(node->length) * 2;
    uint32_t rest = 0;
    if (total < segments * region.size / 2) {
        // The last part is shorter than a half.
        rest = total - (segments - 1) * region.size / 2;
        total = (segments - 1) * region.size / 2;
    }

    std::vector<Asm> entries;
    const AsmRegister end = freshPlannerRegister();
    // end is an absolute address: the wave's global address plus the looped bytes, moved by the
    // index offset when the node has one.
    appendEntries(entries, asmCommands->ADDI(end, kR0, AsmValue((wave ? wave->globalAddress : 0) + total)));
    if (hasIndexOffset(*node)) {
        const AsmRegister t = freshPlannerRegister();
        appendIndexOffset(entries, *node, t);
        entries.push_back(asmCommands->ADDR(end, t));
    }
    const AsmRegister cache = freshPlannerRegister();
    // These are copies, so the loop advances cache and source without changing the nodes'
    // registers.
    appendEntries(entries, asmCommands->ADDI(cache, own.cachePositionReg, 0));
    const AsmRegister source = freshPlannerRegister();
    appendEntries(entries, asmCommands->ADDI(source, loadInfo.waveAddressReg, 0));
    const std::string play = compileCounters::newLabel("play");
    const std::string last = compileCounters::newLabel("last");
    const std::string done = compileCounters::newLabel("done");

    // Play one half while the next part is fetched into the other.
    emitStreamChunk(entries, now, play, cache, static_cast<int32_t>(half), region.toggleMask);
    appendEntries(entries, asmCommands->ADDI(source, source, AsmValue(half)));
    const AsmRegister count = freshPlannerRegister();
    // count = source + 1 - end is above zero once source reaches end, so source equal to end gives
    // 1. Without a rest the exit test comes before the fetch. With one, the final fetch runs first
    // and the exit jumps to the last chunk.
    appendEntries(entries, asmCommands->ADDI(count, source, 1));
    entries.push_back(asmCommands->SUBR(count, end));
    if (rest == 0) {
        entries.push_back(asmCommands->BRGZ(count, done, false));
    }
    entries.push_back(asmCommands->PRF(source, cache, static_cast<int32_t>(half)));
    entries.push_back(asmCommands->WPRF());
    if (rest != 0) {
        entries.push_back(asmCommands->BRGZ(count, last, false));
    }
    // R0 serves as zero here, as in the ADDI from kR0, so this branch back to play is always
    // taken.
    entries.push_back(asmCommands->BRZ(kR0, play, false));
    if (rest != 0) {
        emitStreamChunk(entries, now, last, cache, static_cast<int32_t>(rest), region.toggleMask);
    }
    entries.push_back(asmCommands->label(done));
    return entries;
}

}  // namespace velora
