// The analysis as a whole, and its last two passes: the count of paths that
// compete for cache room, and the segments of streamed plays.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/GraphWalks.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "frontend/CompileCounters.hpp"
#include "frontend/Resources.hpp"
#include "image/WaveformIR.hpp"
#include "support/CancelScope.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableIR.hpp"

#include <algorithm>
#include <vector>
#include <limits>

namespace velora {

void PrefetchPlanner::analyzeGraph()
{
    planLoads(root);
    countPaths(root);
    planSegments(root);
}

void PrefetchPlanner::countPaths(const NodePtr& start)
{
    // The walk edits no link, so it keeps the links it is to follow (in the
    // nodes above, which stay put) rather than copies of the pointers.
    std::vector<const NodePtr*> stack{&start};
    // The child inherits the count of the node above it.
    auto inherit = [&](const NodePtr& child, int32_t count) {
        if (child) {
            info(child).pathCount = count;
            stack.push_back(&child);
        }
    };
    // The first walk that asks for every node's record, which fills fresh
    // pages of the table: it asks to stop as it goes.
    CancelCountdown ticks(kCancelStride);
    while (!stack.empty()) {
        ticks.tick();
        const NodePtr& node = *stack.back();
        stack.pop_back();
        if (!node) {
            continue;
        }
        const int32_t count = info(node).pathCount;
        if (node->type == ePLAY || node->type == eTABLE) {
            inherit(node->next, count == 0 ? 1 : count);
        } else if (node->type == eBRANCH) {
            const auto alternatives =
                static_cast<int32_t>(static_cast<int64_t>(node->branches.size()) - 1 + count);
            maxPathCount = std::max(maxPathCount, alternatives);
            inherit(node->next, count);
            for (const auto& entry : node->branches) {
                // An entry whose count does not rise was counted already.
                if (entry && info(entry).pathCount < alternatives) {
                    inherit(entry, alternatives);
                }
            }
        } else {
            inherit(node->next, count);
            inherit(node->loop, count);
        }
    }
}

void PrefetchPlanner::alignPlayedWave(WaveformIR& wave) const
{
    Signal& signal = wave.signal;
    const uint64_t length = signal.length;
    uint64_t aligned = 0;
    if (length != 0) {
        const uint64_t granularity = deviceConstants->waveGranularity;
        const uint64_t rounded = granularity == 0 ? length : (length + granularity - 1) / granularity * granularity;
        aligned = std::max<uint64_t>(static_cast<uint64_t>(std::max(wave.minLengthSamples, 0)), rounded);
    }
    if (aligned == length) {
        return;
    }
    if (!signal.reserveOnly) {
        signal.resizeSamples(aligned * signal.channels);
    }
    signal.length = aligned;
}

int32_t PrefetchPlanner::segmentsForPlay(const Node& play, const WaveformIR& wave) const
{
    // The cache holds bytes: an explicit length counts samples of every
    // channel at the device's sample width. 64 bits: bytes times the path
    // count overflows 32 bits for large waves.
    const uint64_t memory = deviceConstants->waveMemorySize;
    const uint64_t paths = static_cast<uint64_t>(std::max(maxPathCount, 1));
    const uint64_t share = memory / paths;
    const uint64_t half = std::max<uint64_t>(memory / 2, 1);
    const uint64_t waveBytes = wave.getByteSize();
    const int64_t playBytes =
        int64_t{wave.getChannels()} * play.length * static_cast<int64_t>(deviceConstants->bitsPerSample) / 8;

    uint64_t segments = 1;
    if (waveBytes > share && play.length == 0) {
        segments = waveBytes * paths / half + 1;
    }
    if (playBytes > 0 && static_cast<uint64_t>(playBytes) > share) {
        segments = static_cast<uint64_t>(playBytes) * paths / half + 1;
    }
    return static_cast<int32_t>(std::min<uint64_t>(segments, std::numeric_limits<int32_t>::max()));
}

void PrefetchPlanner::planSegments(const NodePtr& start)
{
    walkGraph(start, [this](const NodePtr& node) {
        if (node->type != ePLAY || node->config.dummy) {
            return;
        }
        const auto wave = wavetable->getWaveform(node->getWave());
        if (!wave) {
            return;
        }
        alignPlayedWave(*wave);
        const int32_t segments = segmentsForPlay(*node, *wave);
        if (segments > 1) {
            NodeInfo& playInfo = info(node);
            playInfo.segmentCount = segments;
            playInfo.waveAddressReg = AsmRegister(compileCounters::newRegister());
            if (const NodePtr load = node->loadNode.lock()) {
                info(load).segmentCount = segments;
            }
        }
    });
}

}  // namespace velora
