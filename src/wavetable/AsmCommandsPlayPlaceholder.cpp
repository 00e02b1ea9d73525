// AsmCommands::placeholderPlay, declared with the other instruction builders
// but defined here: it looks the played wave up in the front wave table,
// which sits a layer above the instruction builders.
#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "wavetable/WavetableFront.hpp"

namespace velora {

Asm AsmCommands::placeholderPlay(const std::vector<WavePtr>& waves, int32_t deviceIndex,
                                 bool secondChannel, bool now, bool hold, int32_t rate,
                                 uint32_t suppress, bool is4Channel, AsmRegister indexOffsetReg,
                                 int32_t length, AsmRegister lengthReg, uint32_t trigger)
{
    auto [entry, node] = placeholder(ePLAY);
    if (!waves.empty()) {
        Node::Waves names;
        names.reserve(waves.size());
        for (const WavePtr& wave : waves) {
            names.push_back(wave ? std::optional<std::string>(wave->name) : std::nullopt);
        }
        node->setWaves(std::move(names), deviceIndex);
    }
    const std::optional<std::string> ownWave = node->getWave();
    const WavePtr played = ownWave && wavetable_ ? wavetable_->getWaveform(ownWave) : nullptr;
    node->config = makePlayConfig(played.get(), secondChannel, true, now, hold, rate, suppress,
                                  is4Channel, trigger);
    node->indexOffsetReg = indexOffsetReg;
    node->lengthReg = lengthReg;
    node->length = length;
    if (played) {
        played->load = true;
        if (played->waveIndex < 0) {
            played->playConfig = static_cast<int32_t>(node->config.toWord(node->config.rate));
        }
    }
    return std::move(entry);
}

}  // namespace velora
