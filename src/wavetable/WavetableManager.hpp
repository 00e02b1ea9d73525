#pragma once

#include "frontend/EffectJournal.hpp"
#include "image/WaveformFront.hpp"
#include "image/WaveformIR.hpp"
#include "support/NeverDestroyed.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "wavetable/GeneratedWaveformName.hpp"
#include "wavetable/GeneratorCallKey.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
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
        if (waveforms.size() >= kManyWaves) {
            // The waves, then their look-ups: each holds an entry per wave.
            releaseInPieces(*this, [this] {
                return freePieceOf(waveforms) || freePieceOf(nameToIndex) || freePieceOf(generatorCalls_) ||
                       freePieceOf(madeFrom_);
            });
        }
    }

    int32_t lineNr = 0;
    int32_t waveIndex = 0;  // counter for generated names, not a wave index
    std::unordered_map<std::string, int32_t> nameToIndex;
    std::vector<std::shared_ptr<T>> waveforms;

    std::shared_ptr<T> getWaveform(const std::optional<std::string>& name) const
    {
        if (!name) {
            return nullptr;
        }
        const auto it = nameToIndex.find(*name);
        return it == nameToIndex.end() ? nullptr : waveforms[static_cast<std::size_t>(it->second)];
    }

    // Room for `more` waves beyond those held, so that a table of many
    // waves is not rehashed whole, without asking to stop, as it grows.
    void reserve(std::size_t more)
    {
        nameToIndex.reserve(nameToIndex.size() + more);
        waveforms.reserve(waveforms.size() + more);
    }

    // Whole or not at all: a wave that cannot be entered in every look-up
    // leaves none, and the undo of a pass takes back only a wave it added.
    void add(std::shared_ptr<T> wave)
    {
        const auto position = static_cast<int32_t>(waveforms.size());
        if (waveforms.size() == waveforms.capacity()) {
            waveforms.reserve(std::max<std::size_t>(16, 2 * waveforms.size()));
        }
        nameToIndex.emplace(wave->name, position);
        try {
            if constexpr (kFront) {
                if (wave->type == Waveform::eGEN && !wave->reuseBlocked) {
                    generatorCalls_[hashGeneratorCall(wave->genFunc, wave->argumentValues)].push_back(position);
                    for (const Value& argument : wave->argumentValues) {
                        if (argument.type() == ValueType::eSTRING) {
                            madeFrom_[argument.text()].push_back(position);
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
    // with an earlier one never moves that one's entry. What needs memory is
    // made before anything changes, and the undo puts back the entries it
    // took out, so that it needs none.
    void renameWaveform(const std::shared_ptr<T>& wave, const std::string& newName)
    {
        using Entry = typename decltype(nameToIndex)::node_type;
        const std::optional<int32_t> position = positionOf(wave);
        const std::optional<int32_t> oldEntry = entryOf(wave->name);
        const std::optional<int32_t> newEntry = entryOf(newName);
        std::string name = newName;
        Entry added;
        if (position && !newEntry) {
            // Made here and taken out again: the table keeps the room it grew to.
            added = nameToIndex.extract(nameToIndex.try_emplace(newName, *position).first);
        }
        // From here nothing needs memory.
        wave->name.swap(name);
        const std::string& oldName = name;
        Entry removed;
        if (position) {
            const auto old = nameToIndex.find(oldName);
            if (old != nameToIndex.end() && old->second == *position) {
                removed = nameToIndex.extract(old);
                // The name finds the first other wave that has it, if any.
                if (const std::optional<int32_t> first = firstWaveNamed(oldName)) {
                    removed.mapped() = *first;
                    nameToIndex.insert(std::move(removed));
                }
            }
            if (added) {
                nameToIndex.insert(std::move(added));
            } else if (const auto entry = nameToIndex.find(wave->name); entry != nameToIndex.end()) {
                entry->second = *position;
            }
        }
        if (effectJournal::recording()) {
            effectJournal::record([this, wave, position, oldEntry, newEntry, previousName = std::move(name),
                                   removed = std::move(removed)]() mutable noexcept {
                if (position) {
                    restoreEntry(wave->name, newEntry, removed);
                }
                wave->name.swap(previousName);
                if (position) {
                    restoreEntry(wave->name, oldEntry, removed);
                }
            });
        }
    }

    std::shared_ptr<WaveformFront> cloneWaveform(const std::shared_ptr<WaveformFront>& source)
        requires kFront
    {
        const int32_t counter = waveIndex++;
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
    std::shared_ptr<WaveformFront> findGeneratedWaveform(const std::string& funcName,
                                                         const std::vector<Value>& arguments) const
        requires kFront
    {
        // Beyond this many keys (many reals each at the edge of its class)
        // walking every wave is cheaper.
        constexpr std::size_t kMaxLookupKeys = 64;
        const auto reusable = [&](const std::shared_ptr<WaveformFront>& wave) {
            return wave->type == Waveform::eGEN && wave->genFunc == funcName && !wave->reuseBlocked &&
                   sameArguments(wave->argumentValues, arguments);
        };
        std::vector<std::size_t> keys;
        if (!generatorCallLookupKeys(funcName, arguments, keys, kMaxLookupKeys)) {
            for (const auto& wave : waveforms) {
                if (reusable(wave)) {
                    return wave;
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
            for (const int32_t position : bucket->second) {
                const auto index = static_cast<std::size_t>(position);
                if (index >= firstPosition) {
                    break;
                }
                if (reusable(waveforms[index])) {
                    first = waveforms[index];
                    firstPosition = index;
                    break;
                }
            }
        }
        return first;
    }

    // A statement changed the wave's samples in place: neither it nor a wave
    // made from it by name is reused from now on, since an equal call would
    // no longer give the same samples. Both leave the reuse look-up; in a
    // pass whose effects are not kept they are only marked, which the pass's
    // end takes back.
    void blockReuse(const std::shared_ptr<WaveformFront>& wave)
        requires kFront
    {
        if (const std::optional<int32_t> position = positionOf(wave)) {
            dropFromReuse(*position);
        }
        wave->reuseBlocked = true;
        const auto users = madeFrom_.find(wave->name);
        if (users == madeFrom_.end()) {
            return;
        }
        for (const int32_t position : users->second) {
            dropFromReuse(position);
        }
        if (!effectJournal::recording()) {
            madeFrom_.erase(users);
        }
    }

    // The positions of the reusable waves whose generating call names the
    // given wave among its arguments.
    const std::vector<int32_t>& wavesMadeFrom(const std::string& name) const
        requires kFront
    {
        static const NeverDestroyed<std::vector<int32_t>> kNone;
        const auto users = madeFrom_.find(name);
        return users == madeFrom_.end() ? *kNone : users->second;
    }

    std::optional<int32_t> positionOf(const std::shared_ptr<T>& wave) const
    {
        const auto it = nameToIndex.find(wave->name);
        if (it != nameToIndex.end() && waveforms[static_cast<std::size_t>(it->second)] == wave) {
            return it->second;
        }
        for (std::size_t i = 0; i < waveforms.size(); ++i) {
            if (waveforms[i] == wave) {
                return static_cast<int32_t>(i);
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

    // Points the name at the position it had, or takes it out when it had
    // none. A name that the table lost in between is put back in the entry
    // taken out for it, which has room in the table.
    template <typename Entry>
    void restoreEntry(const std::string& name, std::optional<int32_t> position, Entry& removed) noexcept
    {
        const auto entry = nameToIndex.find(name);
        if (!position) {
            if (entry != nameToIndex.end()) {
                nameToIndex.erase(entry);
            }
        } else if (entry != nameToIndex.end()) {
            entry->second = *position;
        } else if (removed && removed.key() == name) {
            removed.mapped() = *position;
            nameToIndex.insert(std::move(removed));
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
    // them. Needs no memory.
    void forgetEntries(const T& wave, int32_t position) noexcept
    {
        const auto named = nameToIndex.find(wave.name);
        if (named != nameToIndex.end() && named->second == position) {
            nameToIndex.erase(named);
        }
        if constexpr (kFront) {
            if (wave.type == Waveform::eGEN) {
                forgetPosition(generatorCalls_, hashGeneratorCall(wave.genFunc, wave.argumentValues), position);
                for (const Value& argument : wave.argumentValues) {
                    if (argument.type() == ValueType::eSTRING) {
                        forgetPosition(madeFrom_, argument.text(), position);
                    }
                }
            }
        }
    }

    template <typename Map, typename Key>
    static void forgetPosition(Map& map, const Key& key, int32_t position) noexcept
    {
        const auto bucket = map.find(key);
        if (bucket != map.end()) {
            // Undone newest first, a pass's last wave is its bucket's last.
            if (!bucket->second.empty() && bucket->second.back() == position) {
                bucket->second.pop_back();
            } else {
                std::erase(bucket->second, position);
            }
            if (bucket->second.empty()) {
                map.erase(bucket);
            }
        }
    }

    // The first wave that has the name, if any.
    std::optional<int32_t> firstWaveNamed(const std::string& name) const noexcept
    {
        for (std::size_t i = 0; i < waveforms.size(); ++i) {
            if (waveforms[i]->name == name) {
                return static_cast<int32_t>(i);
            }
        }
        return std::nullopt;
    }

    void dropFromReuse(int32_t position)
        requires kFront
    {
        const auto& wave = waveforms[static_cast<std::size_t>(position)];
        if (effectJournal::recording()) {
            // The look-up skips a marked wave; a wave whose fields the pass
            // kept gets its mark back with them.
            if (!wave->reuseBlocked && !wave->fieldsKeptFor.keptInPass()) {
                effectJournal::record([blocked = wave.get()]() noexcept { blocked->reuseBlocked = false; });
            }
            wave->reuseBlocked = true;
            return;
        }
        if (wave->type == Waveform::eGEN) {
            const auto bucket = generatorCalls_.find(hashGeneratorCall(wave->genFunc, wave->argumentValues));
            if (bucket != generatorCalls_.end()) {
                std::erase(bucket->second, position);
                if (bucket->second.empty()) {
                    generatorCalls_.erase(bucket);
                }
            }
        }
        wave->reuseBlocked = true;
    }

    // Generated front waves by the key of their generator call, positions in
    // the order added, so that reuse is found without walking every wave.
    // Waves blocked outside passes whose effects are not kept are dropped.
    std::unordered_map<std::size_t, std::vector<int32_t>> generatorCalls_;
    // Generated front waves by the wave names among their arguments.
    std::unordered_map<std::string, std::vector<int32_t>> madeFrom_;
};

}  // namespace velora
