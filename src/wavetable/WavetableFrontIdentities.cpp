// Wave identities in the front wave table: the generator hands one record to
// every equal call, each call's value being an identity of its own, and a
// store through one identity sets it apart into a copy. What was made through
// that identity before the store (plays, prefetches, table entries, index
// loads) follows it to the copy, so that the program plays what it would
// play had the generator never shared the wave.
//
// Identities are numbered per record in the order of the calls
// (EvalResultValue::identity); a wave name keeps its identity where a var
// keeps its register (Resources::Variable). `wave u = a;`, binding a wave
// parameter and returning a wave tie names to one identity; a name bound by
// a wave's name string holds identity 0. The record's useCount counts the
// identities still sharing it: a store through one of several
// (Compiler::storeSample) sets that identity apart (setIdentityApart), and
// every name of it reads the copy from then on (followSetApart, at each read
// of a wave name, by the identity's number in the record's setApart).
//
// A built-in whose node names a wave value as given (a play, prefetch, table
// entry, index load or lock; playedIdentity tells whether a core plays the
// value as it is) reports the node (CustomFunctions::followIdentity), and
// the table keeps it (recordIdentityUse: one list for the compile, and per
// wave and identity where its uses stand, so that setting an identity apart
// costs its own uses). Setting apart points those nodes at the copy, moves
// the explicit index with the identity whose assignWaveIndex gave it, and
// leaves the load mark, play word and minimum length of both waves to be
// worked out from their own uses once evaluation ends (settleSetApartWaves,
// before the planning table is made). assignWaveIndex sets a wave given
// directly apart the same way before it gives it an index and a name.
//
// A copy whose samples and its wave's are still the ones it was made with,
// and that kept its name, stands for that wave in the generator's reuse
// (WaveformFront::copiedFrom, keyArguments), so that a later call naming it
// finds what the same call made before: only the copy's name tells.

#include "wavetable/WavetableFront.hpp"

#include "asm/Node.hpp"
#include "frontend/EffectJournal.hpp"
#include "support/DeviceConstants.hpp"

#include <string>
#include <utility>
#include <vector>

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
    for (auto wave = manager.getWaveform(name);
         wave && identity < wave->setApart.size() && !wave->setApart[identity].empty();) {
        name = wave->setApart[identity];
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
    copy->copiedFrom = wave;
    wave->useCount -= 1;
    std::vector<std::string>& copies = wave->setApart;
    if (copies.size() <= identity) {
        copies.resize(static_cast<std::size_t>(identity) + 1);
    }
    // An identity's first copy is the one its names follow.
    if (copies[identity].empty()) {
        copies[identity] = copy->name;
        if (effectJournal::recording()) {
            effectJournal::record([wave, identity]() noexcept { wave->setApart[identity].clear(); });
        }
    }
    anySetApart_ = true;
    moveIdentityUses(*wave, identity, *copy);
    return copy;
}

const std::vector<Value>& WavetableFront::keyArguments(const std::vector<Value>& arguments,
                                                       std::vector<Value>& scratch) const
{
    if (!anySetApart_) {
        return arguments;
    }
    const std::vector<Value>* key = &arguments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].type() != ValueType::eSTRING) {
            continue;
        }
        // A copy of a copy stands for the first wave.
        std::shared_ptr<WaveformFront> wave = manager.getWaveform(arguments[i].toString());
        std::shared_ptr<WaveformFront> standsFor;
        for (std::shared_ptr<WaveformFront> from; wave && !wave->reuseBlocked && (from = wave->copiedFrom.lock()) &&
                                                  !from->reuseBlocked;
             wave = from) {
            standsFor = from;
        }
        if (!standsFor) {
            continue;
        }
        if (key == &arguments) {
            scratch = arguments;
            key = &scratch;
        }
        scratch[i] = Value(standsFor->name);
    }
    return *key;
}

namespace {

// What a wave's own uses make of its fields.
struct UsedFields {
    int32_t playWord = 0;
    int32_t indexWord = 0;
    bool indexed = false;
    bool loaded = false;

    void add(WaveUse use, int32_t word)
    {
        switch (use) {
        case WaveUse::eIndexes:
            // Stored whatever the wave holds, unlike a play's.
            indexWord = word;
            indexed = true;
            loaded = true;
            break;
        case WaveUse::ePlays:
            playWord = word;
            loaded = true;
            break;
        case WaveUse::eLoads:
            loaded = true;
            break;
        case WaveUse::eNames:
            break;
        }
    }

    void applyTo(WaveformFront& wave, const DeviceConstants& constants) const
    {
        // A play after the index stored no word: the last index word stands.
        wave.playConfig = indexed ? indexWord : playWord;
        wave.load = loaded;
        wave.minLengthSamples = indexed ? constants.minIndexedWaveLength : constants.minWaveLength;
    }
};

}  // namespace

void WavetableFront::recordIdentityUse(const std::shared_ptr<WaveformFront>& wave, uint32_t identity,
                                       const std::shared_ptr<Node>& node, std::size_t slot, WaveUse use)
{
    const bool settles = wave->identityUses >= 0 && waveUses_[static_cast<std::size_t>(wave->identityUses)].settles;
    // Only a generated wave is shared, and one that no call can be handed
    // any more and that no other identity holds is never set apart.
    if (!settles && (wave->type != Waveform::eGEN || (wave->useCount < 2 && manager.reuseBlocked(wave)))) {
        return;
    }
    if (wave->identityUses < 0) {
        addWaveUses(*wave);
    }
    const auto list = static_cast<uint32_t>(wave->identityUses);
    WaveUses& uses = waveUses_[list];
    if (uses.byIdentity.size() <= identity) {
        uses.byIdentity.resize(static_cast<std::size_t>(identity) + 1);
    }
    const int64_t indexIdentity = uses.indexIdentity;
    if (use == WaveUse::eIndexes && indexIdentity < 0) {
        uses.indexIdentity = identity;
    }
    // Only settleSetApartWaves reads the word, once evaluation has ended: a
    // use entered in a pass whose effects are not kept is gone by then.
    const bool recording = effectJournal::recording();
    int32_t playWord = 0;
    if (use == WaveUse::ePlays && !recording) {
        // The word the play placeholder stores on a wave without explicit index.
        playWord = static_cast<int32_t>(node->config.toWord(node->config.rate));
    } else if (use == WaveUse::eIndexes) {
        playWord = wave->playConfig;
    }
    uses.byIdentity[identity].push_back(static_cast<uint32_t>(identityUses_.size()));
    identityUses_.push_back({node, static_cast<uint32_t>(slot), identity, list, use, playWord});
    if (recording) {
        effectJournal::record([this, list, identity, indexIdentity]() noexcept {
            identityUses_.pop_back();
            WaveUses& kept = waveUses_[list];
            kept.byIdentity[identity].pop_back();
            kept.indexIdentity = indexIdentity;
        });
    }
}

// A wave's list stays once made, even when a pass whose effects are not kept
// made it: the pass's end takes back the uses it entered, which leaves the
// list as a fresh one would be, and the many passes that play one wave make
// and drop no list of their own.
WavetableFront::WaveUses& WavetableFront::addWaveUses(WaveformFront& wave)
{
    wave.identityUses = static_cast<int32_t>(waveUses_.size());
    return waveUses_.emplace_back();
}

void WavetableFront::moveIdentityUses(WaveformFront& wave, uint32_t identity, WaveformFront& copy)
{
    std::vector<uint32_t> moved;
    if (wave.identityUses >= 0) {
        auto& byIdentity = waveUses_[static_cast<std::size_t>(wave.identityUses)].byIdentity;
        if (identity < byIdentity.size()) {
            moved.swap(byIdentity[identity]);
        }
    }
    if (moved.empty()) {
        // Nothing was made through the identity: the copy is a wave nothing used yet.
        UsedFields().applyTo(copy, *deviceConstants);
        return;
    }
    const auto list = static_cast<std::size_t>(wave.identityUses);
    WaveUses& copyUses = addWaveUses(copy);
    WaveUses& uses = waveUses_[list];
    if (effectJournal::recording()) {
        effectJournal::record([this, list, identity, moved, name = wave.name, copyName = copy.name,
                               kept = uses.indexIdentity, settles = uses.settles]() mutable noexcept {
            WaveUses& restored = waveUses_[list];
            restored.indexIdentity = kept;
            restored.settles = settles;
            for (const uint32_t position : moved) {
                IdentityUse& use = identityUses_[position];
                use.owner = static_cast<uint32_t>(list);
                use.identity = identity;
                if (const std::shared_ptr<Node> node = use.node.lock()) {
                    // Read first: the writing access makes the node's slots
                    // when it has none, which would need memory.
                    const std::optional<std::string>& named = std::as_const(node->wavesPerDev)[use.slot];
                    // The text held the name before the copy's, and an
                    // assignment never shrinks its room: no memory needed.
                    if (named && *named == copyName) {
                        node->wavesPerDev[use.slot]->assign(name);
                    }
                }
            }
            restored.byIdentity[identity] = std::move(moved);
        });
    }
    const auto copyList = static_cast<uint32_t>(copy.identityUses);
    for (const uint32_t position : moved) {
        IdentityUse& use = identityUses_[position];
        if (const std::shared_ptr<Node> node = use.node.lock()) {
            std::optional<std::string>& named = node->wavesPerDev[use.slot];
            if (named && *named == wave.name) {
                named = copy.name;
            }
        }
        use.owner = copyList;
        // The copy's one identity.
        use.identity = 0;
    }
    // The explicit index belongs to the identity whose call gave it.
    if (uses.indexIdentity == identity) {
        uses.indexIdentity = -1;
        copyUses.indexIdentity = 0;
        copy.waveIndex = wave.waveIndex;
        wave.waveIndex = -1;
    }
    uses.settles = true;
    copyUses.settles = true;
    copyUses.byIdentity.push_back(std::move(moved));
}

void WavetableFront::settleSetApartWaves()
{
    if (waveUses_.empty()) {
        return;
    }
    std::vector<UsedFields> fields(waveUses_.size());
    for (const IdentityUse& use : identityUses_) {
        fields[use.owner].add(use.use, use.playWord);
    }
    for (const auto& wave : manager.waveforms) {
        if (wave->identityUses < 0) {
            continue;
        }
        const auto list = static_cast<std::size_t>(wave->identityUses);
        if (waveUses_[list].settles) {
            fields[list].applyTo(*wave, *deviceConstants);
        }
        wave->identityUses = -1;
    }
    // No identity is set apart any more: the uses, and the nodes they hold
    // on to, go now rather than with the table.
    identityUses_ = {};
    waveUses_ = {};
}

}  // namespace velora
