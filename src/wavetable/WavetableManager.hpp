#pragma once

#include "frontend/EffectJournal.hpp"
#include "image/WaveformFront.hpp"
#include "image/WaveformIR.hpp"
#include "support/CancelScope.hpp"
#include "support/LargeHashMap.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "wavetable/GeneratedWaveformName.hpp"
#include "wavetable/GeneratorCallKey.hpp"
#include "wavetable/HiddenWaveNames.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velora {

// The waves of one table in the order they were added, with a name lookup,
// the current source line and the counter for names of generated waves.
// Waves are never removed, except by the end of a pass whose effects must
// not be kept (EffectJournal.hpp), which takes back, newest first, the waves
// it added and what it changed of the look-ups. When two waves share a name,
// the name finds the one added first.
template <typename T>
class WavetableManager {
public:
    static constexpr bool kFront = std::is_same_v<T, WaveformFront>;
    // A table this large takes a millisecond or more to free: it is freed a
    // piece at a time, asking to stop between pieces, and what a stop
    // leaves of it is kept to be freed after the stop.
    static constexpr std::size_t kManyWaves = std::size_t{1} << 12;

    WavetableManager() = default;
    WavetableManager(const WavetableManager&) = default;
    WavetableManager(WavetableManager&&) noexcept = default;
    WavetableManager& operator=(const WavetableManager&) = default;
    WavetableManager& operator=(WavetableManager&&) noexcept = default;
    ~WavetableManager()
    {
        // The look-ups keep entries for waves a pass took back (a bucket
        // its undo emptied, a source name), so they count apart.
        if (waveforms.size() + nameToIndex.size() + generatorCalls_.size() + sourceChanged_.size() >= kManyWaves) {
            // The waves, then their look-ups: each holds an entry per wave.
            releaseInPieces(*this, [this] {
                return freePieceOf(waveforms) || freePieceOf(nameToIndex) || freePieceOf(generatorCalls_) ||
                       freePieceOf(sourceChanged_);
            });
        }
    }

    int32_t lineNr = 0;
    int32_t waveIndex = 0;  // counter for generated names, not a wave index
    LargeHashMap<std::string, int32_t> nameToIndex;
    std::vector<std::shared_ptr<T>> waveforms;

    std::shared_ptr<T> getWaveform(const std::optional<std::string>& name) const
    {
        if (!name) {
            return nullptr;
        }
        const auto it = nameToIndex.find(*name);
        return it == nameToIndex.end() ? nullptr : waveforms[static_cast<std::size_t>(it->second)];
    }

    // Room for `more` waves beyond those held, made at once rather than
    // doubling as the waves come.
    void reserve(std::size_t more)
    {
        reserveCancellable(nameToIndex, nameToIndex.size() + more);
        reserveCancellable(waveforms, waveforms.size() + more);
    }

    // Whole or not at all: a wave that cannot be entered in every look-up
    // leaves none, and the undo of a pass takes back only a wave it added.
    // The table and its look-ups grow asking to stop (reserveCancellable):
    // a table of many waves moves hundreds of thousands of entries when it
    // grows.
    void add(std::shared_ptr<T> wave)
    {
        const auto position = static_cast<int32_t>(waveforms.size());
        if (waveforms.size() == waveforms.capacity()) {
            reserveCancellable(waveforms, std::max<std::size_t>(16, 2 * waveforms.size()));
        }
        reserveCancellable(nameToIndex, nameToIndex.size() + 1);
        const bool named = nameToIndex.emplace(wave->name, position).second;
        try {
            if (!named) {
                hidden_.hide(wave->name, position);
            }
            if constexpr (kFront) {
                if (wave->type == Waveform::eGEN && !wave->reuseBlocked) {
                    reserveCancellable(generatorCalls_, generatorCalls_.size() + 1);
                    generatorCalls_[hashGeneratorCall(wave->genFunc, wave->argumentValues)].push_back(position);
                    for (const Value& argument : wave->argumentValues) {
                        if (argument.type() == ValueType::eSTRING) {
                            reserveCancellable(sourceChanged_, sourceChanged_.size() + 1);
                            sourceChanged_.try_emplace(argument.text(), 0);
                        }
                    }
                }
            }
            if (effectJournal::recording()) {
                effectJournal::record([this]() noexcept { removeLast(); });
            }
        } catch (...) {
            forgetEntries(*wave, position);
            throw;
        }
        waveforms.push_back(std::move(wave));
    }

    // The wave is found by identity, so renaming a wave that shares its name
    // with an earlier one never moves that one's entry. The name it leaves
    // falls to the first other wave that bears it; the wave that held the
    // new name keeps bearing it, hidden behind this one. Neither needs a
    // walk of the table. What needs memory is made before anything changes,
    // and the undo puts back the entries it took out, so that it needs none.
    void renameWaveform(const std::shared_ptr<T>& wave, const std::string& newName)
    {
        using Entry = typename decltype(nameToIndex)::node_type;
        const std::optional<int32_t> position = positionOf(wave);
        if (position && newName == wave->name) {
            takeOwnName(*position);
            return;
        }
        std::string name = newName;
        if (!position) {
            // A wave outside the table: only its name changes.
            wave->name.swap(name);
            if (effectJournal::recording()) {
                effectJournal::record([wave, previous = std::move(name)]() mutable noexcept {
                    wave->name.swap(previous);
                });
            }
            return;
        }
        const std::optional<int32_t> holder = entryOf(newName);
        Entry added;
        if (holder) {
            hidden_.makeRoom(newName);
        } else {
            // Made here and taken out again: the table keeps the room it grew to.
            reserveCancellable(nameToIndex, nameToIndex.size() + 1);
            added = nameToIndex.extract(nameToIndex.try_emplace(newName, *position).first);
        }
        // From here nothing needs memory.
        wave->name.swap(name);
        const std::string& oldName = name;
        std::optional<int32_t> successor;
        bool wasHidden = false;
        Entry removed;
        if (entryOf(oldName) == position) {
            successor = hidden_.takeFirst(oldName);
            if (successor) {
                nameToIndex.find(oldName)->second = *successor;
            } else {
                removed = nameToIndex.extract(oldName);
            }
        } else {
            wasHidden = hidden_.reveal(oldName, *position);
        }
        if (holder) {
            hidden_.putBack(newName, *holder);
            nameToIndex.find(newName)->second = *position;
        } else {
            nameToIndex.insert(std::move(added));
        }
        if (effectJournal::recording()) {
            effectJournal::record([this, wave, position = *position, holder, successor, wasHidden,
                                   previous = std::move(name), removed = std::move(removed)]() mutable noexcept {
                if (holder) {
                    nameToIndex.find(wave->name)->second = *holder;
                    hidden_.reveal(wave->name, *holder);
                } else {
                    nameToIndex.erase(wave->name);
                }
                wave->name.swap(previous);
                if (successor) {
                    hidden_.putBack(wave->name, *successor);
                    nameToIndex.find(wave->name)->second = position;
                } else if (wasHidden) {
                    hidden_.putBack(wave->name, position);
                } else if (removed) {
                    nameToIndex.insert(std::move(removed));
                }
            });
        }
    }

    // A copy of `source` named after it, the line and `counter`, which the
    // caller took from the name counter.
    std::shared_ptr<WaveformFront> cloneWaveform(const std::shared_ptr<WaveformFront>& source, int32_t counter)
        requires kFront
    {
        auto clone = std::make_shared<WaveformFront>(source, makeGeneratedWaveformName(source->name, lineNr, counter));
        add(clone);
        return clone;
    }

    std::shared_ptr<WaveformFront> addGeneratedWaveform(const std::string& name, Signal signal,
                                                        const std::string& genFunc, std::vector<Value> argumentValues,
                                                        const DeviceConstants& constants)
        requires kFront
    {
        auto wave = std::make_shared<WaveformFront>(name, Waveform::eGEN, constants);
        wave->signal = std::move(signal);
        wave->genFunc = genFunc;
        wave->argumentValues = std::move(argumentValues);
        add(wave);
        return wave;
    }

    std::shared_ptr<WaveformIR> addGeneratedWaveform(const std::string& name, Signal signal,
                                                     const std::string& genFunc, const DeviceConstants& constants)
        requires(!kFront)
    {
        auto wave = std::make_shared<WaveformIR>(name, Waveform::eGEN, constants);
        wave->signal = std::move(signal);
        wave->genFunc = genFunc;
        add(wave);
        return wave;
    }

    // The first generated wave, in the order added, that this call made and
    // that no statement has changed since. The generator function and the
    // argument values of a wave must not change once it is in the table.
    // Blocked waves that the look-up meets leave it, so that waves a program
    // makes and changes again and again are not met again (in a pass whose
    // effects are not kept, until its end).
    std::shared_ptr<WaveformFront> findGeneratedWaveform(const std::string& funcName,
                                                         const std::vector<Value>& arguments)
        requires kFront
    {
        // Beyond this many keys (many reals each at the edge of its class)
        // walking every wave is cheaper.
        constexpr std::size_t kMaxLookupKeys = 64;
        const auto sameCall = [&](const WaveformFront& wave) {
            return wave.type == Waveform::eGEN && wave.genFunc == funcName &&
                   sameArguments(wave.argumentValues, arguments);
        };
        std::vector<std::size_t> keys;
        if (!generatorCallLookupKeys(funcName, arguments, keys, kMaxLookupKeys)) {
            for (std::size_t i = 0; i < waveforms.size(); ++i) {
                if (sameCall(*waveforms[i]) && !reuseBlockedAt(static_cast<int32_t>(i))) {
                    return waveforms[i];
                }
            }
            return nullptr;
        }
        std::shared_ptr<WaveformFront> first;
        std::size_t firstPosition = waveforms.size();
        for (const std::size_t key : keys) {
            const auto bucket = generatorCalls_.find(key);
            if (bucket == generatorCalls_.end()) {
                continue;
            }
            // Positions in a bucket rise, so its first match is its earliest.
            std::vector<int32_t>& positions = bucket->second;
            for (std::size_t i = 0; i < positions.size();) {
                const int32_t position = positions[i];
                const auto index = static_cast<std::size_t>(position);
                if (index >= firstPosition) {
                    break;
                }
                if (reuseBlockedAt(position)) {
                    leaveReuse(positions, i);
                    continue;
                }
                if (sameCall(*waveforms[index])) {
                    first = waveforms[index];
                    firstPosition = index;
                    break;
                }
                ++i;
            }
            // A pass's undo may put a wave back into an emptied bucket.
            if (positions.empty() && !effectJournal::recording()) {
                generatorCalls_.erase(bucket);
            }
        }
        return first;
    }

    // A statement is changing the wave's samples in place: neither it nor a
    // wave made from it by name is reused from now on, since an equal call
    // would no longer give the same samples. The wave is marked; the waves
    // made from it are known by the change of their source's name, so that
    // the change costs the same however many were made from it. In a pass
    // whose effects are not kept, both are taken back at its end.
    void blockReuse(const std::shared_ptr<WaveformFront>& wave)
        requires kFront
    {
        // A wave whose fields the pass kept gets its mark back with them.
        const bool marks =
            effectJournal::recording() && !wave->reuseBlocked && !wave->fieldsKeptFor.keptInPass();
        wave->reuseBlocked = true;
        if (marks) {
            effectJournal::record([blocked = wave.get()]() noexcept { blocked->reuseBlocked = false; });
        }
        const auto source = sourceChanged_.find(wave->name);
        const auto end = static_cast<int32_t>(waveforms.size());
        if (source == sourceChanged_.end() || source->second == end) {
            return;
        }
        const int32_t kept = source->second;
        source->second = end;
        if (effectJournal::recording()) {
            effectJournal::record([changed = &source->second, kept]() noexcept { *changed = kept; });
        }
    }

    // Whether the wave may no longer be handed out for an equal call: it, or
    // a wave it was made from by name, changed since it was made.
    bool reuseBlockedAt(int32_t position) const
        requires kFront
    {
        const WaveformFront& wave = *waveforms[static_cast<std::size_t>(position)];
        if (wave.reuseBlocked) {
            return true;
        }
        for (const Value& argument : wave.argumentValues) {
            if (argument.type() == ValueType::eSTRING) {
                const auto source = sourceChanged_.find(argument.text());
                if (source != sourceChanged_.end() && position < source->second) {
                    return true;
                }
            }
        }
        return false;
    }
    bool reuseBlocked(const std::shared_ptr<WaveformFront>& wave) const
        requires kFront
    {
        const std::optional<int32_t> position = positionOf(wave);
        return position ? reuseBlockedAt(*position) : wave->reuseBlocked;
    }

    // Where the wave lies in the table: found through its name, in the index
    // or among the waves hidden under the name.
    std::optional<int32_t> positionOf(const std::shared_ptr<T>& wave) const
    {
        const auto it = nameToIndex.find(wave->name);
        if (it != nameToIndex.end() && waveforms[static_cast<std::size_t>(it->second)] == wave) {
            return it->second;
        }
        for (const int32_t position : hidden_.positionsOf(wave->name)) {
            if (waveforms[static_cast<std::size_t>(position)] == wave) {
                return position;
            }
        }
        return std::nullopt;
    }

private:
    std::optional<int32_t> entryOf(const std::string& name) const
    {
        const auto it = nameToIndex.find(name);
        return it == nameToIndex.end() ? std::nullopt : std::optional<int32_t>(it->second);
    }

    // A wave renamed to the name it bears: a wave hidden under it takes the
    // entry from the wave that held it, which the name hides instead.
    void takeOwnName(int32_t position)
    {
        const std::string& name = waveforms[static_cast<std::size_t>(position)]->name;
        const auto entry = nameToIndex.find(name);
        const int32_t holder = entry->second;
        if (holder == position) {
            return;
        }
        // Both stay in one list, which keeps its room.
        hidden_.reveal(name, position);
        hidden_.putBack(name, holder);
        entry->second = position;
        if (effectJournal::recording()) {
            effectJournal::record([this, position, holder]() noexcept {
                const std::string& kept = waveforms[static_cast<std::size_t>(position)]->name;
                hidden_.reveal(kept, holder);
                hidden_.putBack(kept, position);
                nameToIndex.find(kept)->second = holder;
            });
        }
    }

    // Undoes the last add: the wave and its entries in the look-ups.
    void removeLast() noexcept
    {
        const auto position = static_cast<int32_t>(waveforms.size()) - 1;
        forgetEntries(*waveforms.back(), position);
        waveforms.pop_back();
    }

    // Takes the wave at `position` out of the look-ups, as far as it is in
    // them. Needs no memory. A bucket it empties stays, for the undos
    // recorded before that put waves back into it (leaveReuse).
    void forgetEntries(const T& wave, int32_t position) noexcept
    {
        const auto named = nameToIndex.find(wave.name);
        if (named != nameToIndex.end() && named->second == position) {
            nameToIndex.erase(named);
        } else {
            hidden_.reveal(wave.name, position);
        }
        if constexpr (kFront) {
            if (wave.type == Waveform::eGEN) {
                const auto bucket = generatorCalls_.find(hashGeneratorCall(wave.genFunc, wave.argumentValues));
                // Undone newest first, a pass's last wave is its bucket's last.
                if (bucket != generatorCalls_.end() && !bucket->second.empty() &&
                    bucket->second.back() == position) {
                    bucket->second.pop_back();
                }
            }
        }
    }

    // A blocked wave leaves the reuse look-up: for good outside a pass whose
    // effects are not kept, as no later statement unblocks it; in one, until
    // its end, which puts it back where it was.
    void leaveReuse(std::vector<int32_t>& positions, std::size_t at)
        requires kFront
    {
        const int32_t position = positions[at];
        positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(at));
        if (effectJournal::recording()) {
            // The bucket keeps its room, so putting back needs no memory.
            effectJournal::record([bucket = &positions, position]() noexcept {
                bucket->insert(std::lower_bound(bucket->begin(), bucket->end(), position), position);
            });
        }
    }

    // Generated front waves by the key of their generator call, positions in
    // the order added, so that reuse is found without walking every wave.
    // Blocked waves leave when a look-up meets them (leaveReuse).
    LargeHashMap<std::size_t, std::vector<int32_t>> generatorCalls_;
    // Per name that generated front waves were made from (a wave argument):
    // the waves made from it before this position no longer equal their
    // call, since a statement changed the wave of that name after they were
    // made. An entry, once made, stays.
    LargeHashMap<std::string, int32_t> sourceChanged_;
    HiddenWaveNames hidden_;
};

}  // namespace velora
