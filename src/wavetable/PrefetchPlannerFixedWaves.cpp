// FIFO play: which waves get a fixed place in wave memory; and the summary
// of the play configurations that instruction generation wrote.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/GraphWalks.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "image/WaveformIR.hpp"
#include "support/DeviceConstants.hpp"
#include "wavetable/WavetableIR.hpp"

namespace velora {

void PrefetchPlanner::markFixedWaveforms()
{
    const uint32_t smallWaveBytes = deviceConstants->maxFifoLoadPages * deviceConstants->pageSize;
    // The streaming page count is 16 on every kind; the constants carry it
    // as spareCount.
    const int64_t streamingBytes = int64_t{deviceConstants->spareCount} * deviceConstants->pageSize;
    const int64_t bitsPerSample = deviceConstants->bitsPerSample;

    // A wave is fixed when it is small, when it is the first one played,
    // when its play starts a branch or loop body, or when the play before it
    // streams its own wave: then there is no time to stream this one too.
    // A long play before it leaves that time, so the wave stays streamed.
    bool first = true;
    walkGraph(root, [&](const NodePtr& node) {
        if (node->type != ePLAY) {
            return;
        }
        const auto wave = wavetable->getWaveform(node->getWave());
        if (!wave || wave->fixedAllocation) {
            return;
        }
        if (wave->allocationSize < smallWaveBytes || first) {
            wave->fixedAllocation = true;
            first = false;
            return;
        }
        for (NodePtr above = node->parent.lock(); above; above = above->parent.lock()) {
            if (above->type == ePLAY) {
                if (int64_t{above->length} * bitsPerSample / 8 > streamingBytes) {
                    return;
                }
                const auto aboveWave = wavetable->getWaveform(above->getWave());
                if (aboveWave && !aboveWave->fixedAllocation) {
                    wave->fixedAllocation = true;
                    return;
                }
            } else if (above->type == eBRANCH || above->type == eLOOP) {
                wave->fixedAllocation = true;
                return;
            }
        }
    });
}

uint32_t PrefetchPlanner::getTableEntryMask() const
{
    uint32_t mask = 0;
    for (const auto& played : recordedConfigs) {
        mask |= ~played.suppress;
    }
    return mask;
}

bool PrefetchPlanner::hasTableEntryFlag() const
{
    for (const auto& played : recordedConfigs) {
        if (played.is4Channel) {
            return true;
        }
    }
    return false;
}

}  // namespace velora
