#pragma once

#include "image/CachedParser.hpp"
#include "support/Reporter.hpp"
#include "wavetable/PassGivenNames.hpp"
#include "wavetable/WaveIndexRegistry.hpp"
#include "wavetable/WavetableManager.hpp"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velora {

class Node;
struct DeviceConstants;

// What a graph node does with a wave it names, as far as the wave's own
// fields go.
enum class WaveUse : uint8_t {
    eNames,    // names it only: another core's slot, a lock
    eLoads,    // loads it: a prefetch, a table entry, the zeros a waiting core stands for
    ePlays,    // loads and plays it, storing its play word on a wave without explicit index
    eIndexes,  // loads it and gives it its explicit index and play word (assignWaveIndex)
};

// The waves of one compile while the program is evaluated: wave files of the
// wave folder, generated waves (reused for equal generator calls), clones and
// explicit wave indices. CSV waves are read when first needed. It only grows,
// but for a pass whose effects must not be kept (EffectJournal.hpp): a wave
// handed out during such a pass has its fields kept for the pass's end, its
// samples too before they change in place, and the pass's end takes back the
// waves it added, the explicit indices and the cache claims it made.
class WavetableFront {
public:
    // Makes the samples of a generated wave again from its generating call.
    using Regenerator = std::function<Signal(const WaveformFront& wave)>;
    // Whether the regenerator gives the very samples the wave was made with.
    using Reproducible = std::function<bool(const WaveformFront& wave)>;

    WavetableFront(const DeviceConstants& constants, int32_t waveBaseAddress, uint64_t cacheSizeLimit,
                   const boost::filesystem::path& cacheDir);

    // The source line that generated names carry.
    void setLineNumber(int32_t line) { manager.lineNr = line; }
    void setWarningCallback(LineReporter callback) { warningCallback = std::move(callback); }

    std::shared_ptr<WaveformFront> getWaveform(const std::optional<std::string>& name) const;
    bool hasWaveform(const std::string& name) const;

    // WavetableException 232 when no such wave exists, 233 when it has no
    // source (neither a file nor a generating function).
    void checkWaveform(const std::string& name) const;
    static void checkWaveformDefined(const std::shared_ptr<Waveform>& wave, const std::string& name);

    // Samples per channel of a defined wave (see checkWaveform).
    int32_t getWaveformLength(const std::string& name) const;

    // Reads a CSV wave whose samples are still missing; a reading error
    // becomes a WavetableException with the reader's text.
    void loadWaveformFile(const std::shared_ptr<WaveformFront>& wave);

    // The arguments of a generator call as reuse knows them: a wave name
    // among them that names a copy an identity was set apart into, while
    // the copy and its wave still hold the samples they held then, stands
    // for that wave, so that the call finds and makes what it would had the
    // generator never shared the wave. `arguments` itself when no name
    // stands for another; else `scratch`, filled.
    const std::vector<Value>& keyArguments(const std::vector<Value>& arguments, std::vector<Value>& scratch) const;
    std::shared_ptr<WaveformFront> findGeneratedWaveform(const std::string& funcName,
                                                         const std::vector<Value>& arguments);
    // A statement is about to change the wave's samples: it and every wave
    // made from it are no longer reused for equal generator calls. Call it
    // before the change, while the waves made from it can still be made again.
    void markChangedInPlace(const std::shared_ptr<WaveformFront>& wave);
    // The same before a change of one sample and its marker byte, of which
    // a pass whose effects must not be kept keeps only that one.
    void markChangedInPlace(const std::shared_ptr<WaveformFront>& wave, std::size_t sample);
    // Registers a generated wave as "__<funcName>_<line>_<counter>". Pass the
    // signal as an rvalue to hand its samples over without a copy.
    std::shared_ptr<WaveformFront> addGeneratedWaveform(Signal signal, const std::string& funcName,
                                                        const std::vector<Value>& arguments);
    // The generator hands an earlier wave out again: one more identity
    // shares it. Gives that identity's number.
    uint32_t shareGeneratedWaveform(const std::shared_ptr<WaveformFront>& wave);
    // Where a wave value now points: a value of an identity that a store set
    // apart names that identity's copy instead (identity 0 of the copy).
    // False when the value names what it did.
    bool followSetApart(std::string& name, uint32_t& identity) const;
    // Until a store sets an identity apart, no value needs following.
    bool anySetApart() const { return anySetApart_; }
    // Before a store through `identity`: while other identities share the
    // wave, the identity gets a copy of its own and the copy is returned; an
    // unshared wave is returned as it is. The nodes made through the
    // identity (recordIdentityUse) name the copy from then on, and so does
    // the explicit index its assignWaveIndex gave; the load mark, play word
    // and minimum length of the two waves are worked out from their own uses
    // when evaluation ends (settleSetApartWaves), as if the generator had
    // never shared them.
    std::shared_ptr<WaveformFront> setIdentityApart(const std::shared_ptr<WaveformFront>& wave, uint32_t identity);
    // `node` names `wave` in its wave slot `slot`, which the program reached
    // through `identity`: should a store set that identity apart later, the
    // node follows it to its copy. No node: a load that names nothing.
    void recordIdentityUse(const std::shared_ptr<WaveformFront>& wave, uint32_t identity,
                           const std::shared_ptr<Node>& node, std::size_t slot, WaveUse use);
    // Once evaluation is over, before the planning table is made: the waves
    // that a store set an identity apart from or into get the fields their
    // own uses gave them, and the uses are let go.
    void settleSetApartWaves();
    // An empty generated wave named after `base`, for a wave variable.
    std::shared_ptr<WaveformFront> newGeneratedWaveform(const std::string& base);
    std::shared_ptr<WaveformFront> cloneWaveform(const std::shared_ptr<WaveformFront>& wave);
    void renameWaveform(const std::shared_ptr<WaveformFront>& wave, const std::string& newName);

    // Room for `more` waves to come, such as the files of a wave folder.
    void reserveWaves(std::size_t more) { manager.reserve(more); }
    // A wave of a file whose samples are read on first use.
    std::shared_ptr<WaveformFront> newFileWaveform(const std::string& name, const std::string& fileName,
                                                   Waveform::Type type);
    // A wave of a file that was read already; an rvalue signal is taken over.
    std::shared_ptr<WaveformFront> newFileWaveformWithSignal(const std::string& name, Signal signal,
                                                             const std::string& fileName, Waveform::Type type);

    // Gives the wave an explicit index: nothing when it has that index,
    // WavetableException 249 when it has another, 250/251 from the registry.
    void assignWaveIndex(const std::shared_ptr<WaveformFront>& wave, int32_t index);

    // Records the bytes claimed under `key` (replacing an earlier claim) and
    // answers whether all claims together stay below the wave memory size.
    bool addCacheUsage(uint64_t key, uint64_t bytes);

    // With a regenerator set, the samples of a generated wave that nothing
    // reads any more are let go: a wave that is not loaded, not changed in
    // place, reproducible, and held by nobody but this table. They are made
    // again when the wave is handed out by name or for reuse. The generator
    // sets it and takes it back (empty functions) before it goes.
    void setRegenerator(Regenerator regenerate, Reproducible reproducible);
    // Gives every wave whose samples were let go its samples again: all
    // waves, or only those to be loaded. The planning table takes the
    // samples of the waves as they are.
    void restoreReleasedSamples(bool onlyLoaded);

    const WavetableManager<WaveformFront>& getManager() const { return manager; }
    const DeviceConstants& getDeviceConstants() const { return *deviceConstants; }
    const LineReporter& getWarningCallback() const { return warningCallback; }

private:
    // The wave's fields, and separately its samples, as they were before the
    // innermost pass whose effects must not be kept changed them, put back
    // when it ends; nothing outside such a pass or when kept already.
    // Asked at every hand-out of a wave, so the common answer (no pass, or
    // kept already) is found inline.
    static void keepFieldsForUndo(const std::shared_ptr<WaveformFront>& wave)
    {
        if (wave && wave->fieldsKeptFor.keepOnce()) {
            recordFieldsUndo(wave);
        }
    }
    static void recordFieldsUndo(const std::shared_ptr<WaveformFront>& wave);
    static void keepSamplesForUndo(const std::shared_ptr<WaveformFront>& wave);
    // What both kinds of change in place share: the wave's fields kept, its
    // reuse and that of the waves made from it blocked.
    void blockReuseForChange(const std::shared_ptr<WaveformFront>& wave);
    // Takes `counter`, the name counter or a number past it, for a generated
    // name: the next name's number follows it. The end of a pass whose
    // effects are not kept takes the counter back.
    int32_t takeNameCounter(int32_t counter);
    // The number in the next generated name, taken.
    int32_t takeNameCounter() { return takeNameCounter(manager.waveIndex); }
    // The name of a wave the generator makes for this call: one that no
    // pass whose effects are not kept gave a different call's wave.
    std::string generatedName(const std::string& funcName, const std::vector<Value>& arguments);
    // A wave made in a pass: that pass takes it back whole.
    static void madeInPass(WaveformFront& wave);

    // The samples of a released wave made again; nothing for any other wave.
    void restoreSamples(const std::shared_ptr<WaveformFront>& wave) const;
    // Before the wave of this name changes or leaves the name: the waves
    // made from it whose samples were let go get them back, while they can
    // still be made again.
    void restoreWavesMadeFrom(const std::string& name) const;
    // Counts a generated wave's samples and, when asked, lets go of those
    // nobody reads once the samples made since the last look are as many
    // as those kept.
    void trackSamples(const std::shared_ptr<WaveformFront>& wave, bool mayRelease) const;
    void releaseUnreadSamples() const;

    std::shared_ptr<WaveformFront> addFileWaveform(const std::string& name, const std::string& fileName,
                                                   Waveform::Type type, std::optional<Signal> signal);

    // One node that names a wave through one of the wave's identities, or a
    // load without node, with the play word it stored on the wave (ePlays
    // while the wave had no explicit index, eIndexes always).
    struct IdentityUse {
        std::weak_ptr<Node> node;
        uint32_t slot;
        uint32_t identity;
        // The uses of the wave it belongs to now (WaveformFront::identityUses).
        uint32_t owner;
        WaveUse use;
        int32_t playWord;
    };
    // The uses of one wave: each identity's positions in identityUses_.
    struct WaveUses {
        std::vector<std::vector<uint32_t>> byIdentity;
        // The identity whose use gave the wave its explicit index; -1 none.
        int64_t indexIdentity = -1;
        // An identity was set apart from the wave or into it: every later
        // use is kept as well, and the wave's fields are worked out from its
        // uses when evaluation ends.
        bool settles = false;
    };
    // The uses of `identity` go from the wave to its copy.
    void moveIdentityUses(WaveformFront& wave, uint32_t identity, WaveformFront& copy);
    // A list of uses for the wave, taken back at the end of a pass that adds it.
    WaveUses& addWaveUses(WaveformFront& wave);

    const DeviceConstants* deviceConstants;
    int32_t waveBaseAddress;
    CachedParser parser;
    std::map<uint64_t, uint64_t> cacheUsage;
    uint64_t cacheUsageTotal = 0;
    LineReporter warningCallback;
    WavetableManager<WaveformFront> manager;
    WaveIndexRegistry indexRegistry;

    bool anySetApart_ = false;
    // Every use, in the order made, and per wave with uses
    // (WaveformFront::identityUses) where they stand.
    std::vector<IdentityUse> identityUses_;
    std::vector<WaveUses> waveUses_;

    PassGivenNames passNames_;

    Regenerator regenerate_;
    Reproducible reproducible_;
    // Positions of generated waves that hold samples the table may let go.
    mutable std::vector<int32_t> heldSamples_;
    // Per name of a wave that generated waves were made from: the positions
    // of those whose samples were let go since the name's last restore.
    mutable std::unordered_map<std::string, std::vector<int32_t>> releasedMadeFrom_;
    mutable uint64_t bytesSinceRelease_ = 0;
    mutable uint64_t bytesKept_ = 0;
};

// The default warning sink: a log record "Warning not tracked: " + text.
void logUntrackedWarning(const std::string& text, int32_t line);

}  // namespace velora
