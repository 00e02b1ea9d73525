#pragma once

#include "image/CachedParser.hpp"
#include "support/SampleFormat.hpp"
#include "wavetable/WaveIndexRegistry.hpp"
#include "wavetable/WavetableManager.hpp"

#include <boost/filesystem/path.hpp>
#include <boost/json/fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velora {

class CancelCallback;
struct DeviceConstants;
class WavetableFront;

// The waves of one compile after evaluation: memory planning gives the waves
// the program uses their indices, lengths and places, and the image writer
// reads them from here.
class WavetableIR {
public:
    using WaveList = std::vector<std::shared_ptr<WaveformIR>>;

    // A table of copies of the front table's waves (their samples included).
    WavetableIR(const WavetableFront& front, const DeviceConstants& constants, int32_t firstWaveAddress,
                uint64_t cacheSizeLimit, const boost::filesystem::path& cacheDir,
                std::weak_ptr<CancelCallback> cancel);
    // The same, but the samples are taken over from the front table's waves,
    // which are left without samples: use it when the front table is read no
    // more for samples, so that large waves are not held twice.
    WavetableIR(WavetableFront&& front, const DeviceConstants& constants, int32_t firstWaveAddress,
                uint64_t cacheSizeLimit, const boost::filesystem::path& cacheDir,
                std::weak_ptr<CancelCallback> cancel);
    // A table over the given wave records (shared, not copied).
    WavetableIR(const WavetableManager<WaveformIR>& waves, const DeviceConstants& constants,
                int32_t firstWaveAddress, uint64_t cacheSizeLimit, const boost::filesystem::path& cacheDir,
                std::weak_ptr<CancelCallback> cancel);

    // The table as JSON ({"wavetableManager": the wave list}), and a new table
    // over the waves read from such a document (WavetableJson.hpp).
    boost::json::value toJson() const;
    static std::shared_ptr<WavetableIR> fromJson(const boost::json::value& json, const DeviceConstants& constants,
                                                 int32_t firstWaveAddress, uint64_t cacheSizeLimit,
                                                 const boost::filesystem::path& cacheDir,
                                                 std::weak_ptr<CancelCallback> cancel);
    // The ".waveforms" index of the used waves that are loaded, by wave index
    // (WaveIndexJson.hpp); the sample format does not change it.
    std::string getJsonIndex(SampleFormat format) const;

    // The waves the program uses on this core, in the planner's order.
    void setUsedWaveforms(const WaveList& waves) { usedWaveforms = waves; }
    const WaveList& getUsedWaveforms() const { return usedWaveforms; }

    // Orders for forEachWaveform.
    static constexpr int32_t kByIndex = 1;
    static constexpr int32_t kByAddress = 2;
    // Calls fn for every used wave: by wave index, by address, or (any other
    // order) in list order. Equal keys keep list order; the list is unchanged.
    void forEachWaveform(const std::function<void(std::shared_ptr<WaveformIR>&)>& fn, int32_t order) const;

    // Every wave of the table, used or not.
    WaveList::const_iterator begin() const { return manager.waveforms.begin(); }
    WaveList::const_iterator end() const { return manager.waveforms.end(); }

    std::shared_ptr<WaveformIR> getWaveform(const std::optional<std::string>& name) const
    {
        return manager.getWaveform(name);
    }
    uint32_t getStartAddress() const { return startAddress; }
    uint32_t getEndAddress() const { return endAddress; }
    const WavetableManager<WaveformIR>& getManager() const { return manager; }
    const DeviceConstants& getDeviceConstants() const { return *deviceConstants; }

    // Reads a CSV wave whose samples are still missing; reading errors pass.
    void loadWaveformFile(const std::shared_ptr<WaveformIR>& wave);

    // Gives every used wave without index the lowest free one, then fills the
    // gaps below the highest index taken with reserve-only filler waves.
    void assignWaveIndexImplicit();
    // Rounds the length of every used wave up to the length granularity, at
    // least to the wave's own minimum.
    void alignWaveformSizes();
    // FIFO play: the bytes reserved per used wave, in whole 64-byte units.
    void assignWaveformAllocationSizes();

    // Gives every used wave its address in wave memory and its resident
    // flag: page-table placement when pageTable is set, else linear.
    // WavetableException when a wave finds no place (see the two below).
    void allocate(bool pageTable, bool mapped);
    // Linear placement from the first wave address, behind the instrument's
    // wave table unless mapped (then in list order rather than by index).
    // WavetableException 247 for a used wave not marked for load.
    void allocateWaveforms(bool mapped);
    // FIFO play: waves with a fixed place first, each block's first pages
    // reserved in a page table of the wave memory where possible.
    void allocateWaveformsForFifo();

private:
    WavetableIR(const DeviceConstants& constants, int32_t firstWaveAddress, uint64_t cacheSizeLimit,
                const boost::filesystem::path& cacheDir, std::weak_ptr<CancelCallback> cancel);
    void copyFrontState(const WavetableFront& front);
    void registerExplicitIndices();

    const DeviceConstants* deviceConstants;
    uint32_t endAddress;
    uint32_t startAddress;
    CachedParser parser;
    WavetableManager<WaveformIR> manager;
    WaveIndexRegistry indexRegistry;
    WaveList usedWaveforms;
    std::weak_ptr<CancelCallback> cancel;
};

}  // namespace velora
