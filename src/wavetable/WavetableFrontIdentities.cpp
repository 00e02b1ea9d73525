// Wave identities in the front wave table: the generator hands one record to
// every equal call, each call's value being an identity of its own, and a
// store through one identity sets it apart into a copy. What was made through
// that identity before the store (plays, prefetches, table entries, index
// loads) follows it to the copy, so that the program plays what it would
// play had the generator never shared the wave.

#include "wavetable/WavetableFront.hpp"

#include "asm/Node.hpp"
#include "frontend/EffectJournal.hpp"
#include "support/DeviceConstants.hpp"

#include <algorithm>

namespace velora {

uint32_t WavetableFront::shareGeneratedWaveform(const std::shared_ptr<WaveformFront>& wave)
{
    keepFieldsForUndo(wave);
    wave->useCount += 1;
    return wave->identities++;
}

bool WavetableFront::followSetApart(std::string& name, uint32_t& identity) const
{
    bool moved = false;
    for (auto wave = manager.getWaveform(name); wave && !wave->setApart.empty();) {
        const auto found = std::find_if(wave->setApart.begin(), wave->setApart.end(),
                                        [identity](const auto& entry) { return entry.first == identity; });
        if (found == wave->setApart.end()) {
            break;
        }
        name = found->second;
        identity = 0;
        moved = true;
        wave = manager.getWaveform(name);
    }
    return moved;
}

std::shared_ptr<WaveformFront> WavetableFront::setIdentityApart(const std::shared_ptr<WaveformFront>& wave,
                                                                uint32_t identity)
{
    if (wave->useCount < 2) {
        return wave;
    }
    keepFieldsForUndo(wave);
    auto copy = cloneWaveform(wave);
    copy->waveIndex = -1;
    wave->useCount -= 1;
    wave->setApart.emplace_back(identity, copy->name);
    anySetApart_ = true;
    moveIdentityUses(*wave, identity, *copy);
    return copy;
}

void WavetableFront::recordIdentityUse(const std::shared_ptr<WaveformFront>& wave, uint32_t identity,
                                       const std::shared_ptr<Node>& node, std::size_t slot, WaveUse use)
{
    // Only a generated wave is shared, and one that no call can be handed
    // any more and that no other identity holds is never set apart.
    if (wave->type != Waveform::eGEN || (wave->reuseBlocked && wave->useCount < 2)) {
        return;
    }
    if (wave->identityUses < 0) {
        keepFieldsForUndo(wave);
        addIdentityUses(*wave, {});
    }
    int32_t playWord = 0;
    if (use == WaveUse::ePlays) {
        // The word the play placeholder stores on a wave without explicit index.
        playWord = static_cast<int32_t>(node->config.toWord(node->config.rate));
    } else if (use == WaveUse::eIndexes) {
        playWord = wave->playConfig;
    }
    const auto list = static_cast<std::size_t>(wave->identityUses);
    identityUses_[list].push_back({node, identity, static_cast<uint32_t>(slot), use, playWord});
    if (effectJournal::recording()) {
        effectJournal::record([this, list] { identityUses_[list].pop_back(); });
    }
}

void WavetableFront::addIdentityUses(WaveformFront& wave, std::vector<IdentityUse> uses)
{
    wave.identityUses = static_cast<int32_t>(identityUses_.size());
    identityUses_.push_back(std::move(uses));
    if (effectJournal::recording()) {
        effectJournal::record([this] { identityUses_.pop_back(); });
    }
}

void WavetableFront::moveIdentityUses(WaveformFront& wave, uint32_t identity, WaveformFront& copy)
{
    if (wave.identityUses < 0) {
        return;
    }
    const auto list = static_cast<std::size_t>(wave.identityUses);
    std::vector<IdentityUse>& uses = identityUses_[list];
    if (effectJournal::recording()) {
        effectJournal::record([this, list, kept = uses] { identityUses_[list] = kept; });
    }
    // The explicit index belongs to the identity whose call gave it.
    const auto indexing = std::find_if(uses.begin(), uses.end(),
                                       [](const IdentityUse& use) { return use.use == WaveUse::eIndexes; });
    const bool indexMoves = indexing != uses.end() && indexing->identity == identity;
    const int32_t index = wave.waveIndex;

    std::vector<IdentityUse> moved;
    std::vector<IdentityUse> staying;
    for (IdentityUse& use : uses) {
        if (use.identity != identity) {
            staying.push_back(std::move(use));
            continue;
        }
        if (const std::shared_ptr<Node> node = use.node.lock()) {
            std::optional<std::string>& named = node->wavesPerDev[use.slot];
            if (named && *named == wave.name) {
                if (effectJournal::recording()) {
                    effectJournal::record([node, slot = use.slot, name = *named] { node->wavesPerDev[slot] = name; });
                }
                named = copy.name;
            }
        }
        // The copy's one identity.
        use.identity = 0;
        moved.push_back(std::move(use));
    }
    uses = std::move(staying);
    settleUsedFields(wave, uses, indexMoves ? -1 : index);
    settleUsedFields(copy, moved, indexMoves ? index : -1);
    if (!moved.empty()) {
        addIdentityUses(copy, std::move(moved));
    }
}

void WavetableFront::settleUsedFields(WaveformFront& wave, const std::vector<IdentityUse>& uses, int32_t index) const
{
    int32_t playWord = 0;
    bool indexed = false;
    for (const IdentityUse& use : uses) {
        if (use.use == WaveUse::eIndexes) {
            indexed = true;
            playWord = use.playWord;
        } else if (use.use == WaveUse::ePlays && !indexed) {
            playWord = use.playWord;
        }
    }
    wave.playConfig = playWord;
    wave.waveIndex = index;
    wave.minLengthSamples = indexed ? deviceConstants->minIndexedWaveLength : deviceConstants->minWaveLength;
}

}  // namespace velora
