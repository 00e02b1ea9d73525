#pragma once

#include "image/WaveformFront.hpp"
#include "image/WaveformIR.hpp"
#include "wavetable/GeneratedWaveformName.hpp"
#include "wavetable/GeneratorCallKey.hpp"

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
// Waves are never removed. When two waves share a name, the name finds the
// one added first.
template <typename T>
class WavetableManager {
public:
    static constexpr bool kFront = std::is_same_v<T, WaveformFront>;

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

    void add(std::shared_ptr<T> wave)
    {
        const auto position = static_cast<int32_t>(waveforms.size());
        nameToIndex.emplace(wave->name, position);
        if constexpr (kFront) {
            if (wave->type == Waveform::eGEN) {
                generatorCalls_[hashGeneratorCall(wave->genFunc, wave->argumentValues)].push_back(position);
            }
        }
        waveforms.push_back(std::move(wave));
    }

    // The wave is found by identity, so renaming a wave that shares its name
    // with an earlier one never moves that one's entry.
    void renameWaveform(const std::shared_ptr<T>& wave, const std::string& newName)
    {
        const std::optional<int32_t> position = positionOf(wave);
        const std::string oldName = wave->name;
        wave->name = newName;
        if (!position) {
            return;
        }
        const auto old = nameToIndex.find(oldName);
        if (old != nameToIndex.end() && old->second == *position) {
            nameToIndex.erase(old);
            enterFirstWaveNamed(oldName);
        }
        nameToIndex[newName] = *position;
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
        const auto bucket = generatorCalls_.find(hashGeneratorCall(funcName, arguments));
        if (bucket == generatorCalls_.end()) {
            return nullptr;
        }
        for (const int32_t position : bucket->second) {
            const auto& wave = waveforms[static_cast<std::size_t>(position)];
            if (wave->type == Waveform::eGEN && wave->genFunc == funcName && !wave->reuseBlocked &&
                sameArguments(wave->argumentValues, arguments)) {
                return wave;
            }
        }
        return nullptr;
    }

private:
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

    // Keeps a name findable after the wave it pointed at was renamed away.
    void enterFirstWaveNamed(const std::string& name)
    {
        for (std::size_t i = 0; i < waveforms.size(); ++i) {
            if (waveforms[i]->name == name) {
                nameToIndex.emplace(name, static_cast<int32_t>(i));
                return;
            }
        }
    }

    // Generated front waves by the hash of their generator call, positions in
    // the order added, so that reuse is found without walking every wave.
    std::unordered_map<std::size_t, std::vector<int32_t>> generatorCalls_;
};

}  // namespace velora
