// The placeholder builders of AsmCommands: empty entries that carry a new
// play/load graph node, and the play settings of play and table nodes. The
// play placeholder looks its wave up in the front wave table, so it is
// defined with the table, in wavetable/AsmCommandsPlayPlaceholder.cpp.
#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "image/WaveformFront.hpp"

namespace velora {

// The entry takes currentLine_ and a fresh identity, and the arena node is tied to that identity
// and to deviceCount_. The raw pointer is returned alongside because the node object stays put
// when the entry is moved, so callers can fill it in after the split.
std::pair<Asm, Node*> AsmCommands::placeholder(int32_t type)
{
    Asm entry(currentLine_);
    entry.node = nodeArena_.make(type, entry.asmId, deviceCount_);
    Node* node = entry.node.get();
    return {std::move(entry), node};
}

Asm AsmCommands::placeholderLoad()
{
    // The pointer is dropped; the entry still holds the node.
    return placeholder(eLOAD).first;
}

Asm AsmCommands::placeholderBranch()
{
    return placeholder(eBRANCH).first;
}

Asm AsmCommands::placeholderLoop()
{
    return placeholder(eLOOP).first;
}

Asm AsmCommands::placeholderSyncBrenlo()
{
    return placeholder(eSYNC_BRENLO).first;
}

Asm AsmCommands::placeholderDummyPlay()
{
    return placeholder(eDUMMYPLAY).first;
}

Asm AsmCommands::placeholderRate(int32_t rate)
{
    auto [entry, node] = placeholder(eRATE);
    node->globalRate = rate;
    // entry is a structured binding, so the return would copy it without an explicit move.
    return std::move(entry);
}

Asm AsmCommands::placeholderSetPrecomp(uint32_t flags)
{
    auto [entry, node] = placeholder(eSETPRECOMP);
    node->defaultPrecompFlags = flags;
    return std::move(entry);
}

Asm AsmCommands::placeholderSetVar(AsmRegister reg)
{
    auto [entry, node] = placeholder(eSETVAR);
    node->indexOffsetReg = reg;
    return std::move(entry);
}

Asm AsmCommands::placeholderLock(const Waveform& wave, int32_t deviceIndex)
{
    auto [entry, node] = placeholder(eLOCK);
    // The wave is named for this device, and the device index is stored on the node as well.
    node->setWave(wave.name, deviceIndex);
    node->deviceIndex = deviceIndex;
    return std::move(entry);
}

Asm AsmCommands::placeholderUnlock(const Waveform& wave, int32_t deviceIndex)
{
    auto [entry, node] = placeholder(eUNLOCK);
    node->setWave(wave.name, deviceIndex);
    node->deviceIndex = deviceIndex;
    return std::move(entry);
}

Asm AsmCommands::placeholderPlainLoad(const WavePtr& wave, int32_t deviceIndex,
                                      int32_t registerNumber, int32_t length)
{
    auto [entry, node] = placeholder(ePLAINLOAD);
    // The plain register number is wrapped as an AsmRegister.
    node->indexOffsetReg = AsmRegister(registerNumber);
    node->length = length;
    // Without a wave the node records no wave and keeps its default device index. With one, the
    // shared waveform is flagged for loading.
    if (wave) {
        wave->load = true;
        node->setWave(wave->name, deviceIndex);
        node->deviceIndex = deviceIndex;
    }
    return std::move(entry);
}

Asm AsmCommands::placeholderTable(int32_t tableIndex, const WavePtr& wave, int32_t deviceIndex,
                                  bool secondChannel, bool now, int32_t rate, uint32_t suppress,
                                  bool is4Channel, AsmRegister indexOffsetReg, int32_t length)
{
    auto [entry, node] = placeholder(eTABLE);
    // A table entry is never a dummy, never holds, and has no trigger.
    node->config = makePlayConfig(wave.get(), secondChannel, false, now, false, rate, suppress,
                                  is4Channel, 0);
    node->indexOffsetReg = indexOffsetReg;
    node->length = length;
    if (wave) {
        wave->load = true;
        node->setWave(wave->name, deviceIndex);
        node->deviceIndex = deviceIndex;
    }
    node->tableIndex = tableIndex;
    return std::move(entry);
}

PlayConfig AsmCommands::makePlayConfig(const Waveform* wave, bool secondChannel,
                                       bool dummyWithoutWave, bool now, bool hold, int32_t rate,
                                       uint32_t suppress, bool is4Channel, uint32_t trigger) const
{
    PlayConfig config;
    config.rate = rate;
    config.suppress = suppress;
    config.is4Channel = is4Channel;
    config.trigger = trigger;
    config.now = now;
    config.hold = hold;
    config.precompFlags = 0;
    // Without a wave there are no channels and no markers. Only this case can produce a dummy, as
    // the caller asks.
    if (wave == nullptr) {
        config.channelMask = 0;
        config.markerBits = 0;
        config.dummy = dummyWithoutWave;
        return config;
    }
    const Signal& signal = wave->signal;
    const unsigned channels = signal.channels;
    // Sets the low `channels` bits, for example 2 channels give 0b11. From 32 channels up, all
    // bits are set, since shifting by 32 is undefined.
    config.channelMask = channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1u;
    // A one-channel wave played on the second channel moves to bit 1, so the mask 1 becomes 2.
    if (secondChannel && config.channelMask == 1) {
        config.channelMask = 2;
    }
    config.dummy = false;
    config.markerBits = 0;
    if (impl_->supportsMarkerBits()) {
        // Two bits per channel, channel 0 lowest: 1 when only marker 1 is
        // used, 3 when marker 2 is.
        uint32_t bits = 0;
        // Walks from the highest channel down, so each step shifts earlier channels up by two bits
        // and channel 0 ends lowest.
        for (unsigned channel = channels; channel-- > 0;) {
            // Channels without a markerBits entry count as using no marker.
            const unsigned used = channel < signal.markerBits.size() ? signal.markerBits[channel] : 0;
            // used 1 gives 1, while 2 or 3 give 3. For two channels with markerBits {1, 2},
            // channel 1 gives bits 3, then channel 0 gives 3*4+1 = 13.
            bits = bits * 4 + (((used >> 1) | used) & 3u);
        }
        // A value of 3 or less has only channel 0's field set; on the second channel it moves into
        // channel 1's field, matching the mask.
        if (secondChannel && bits <= 3) {
            bits <<= 2;
        }
        config.markerBits = bits;
    }
    return config;
}

}  // namespace velora
