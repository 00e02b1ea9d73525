#pragma once

#include "builtins/BuiltinRegistration.hpp"
#include "builtins/CustomFunctionsException.hpp"
#include "builtins/InstrumentNodes.hpp"
#include "builtins/MathCompiler.hpp"
#include "builtins/NodeWriter.hpp"
#include "frontend/EvalResultValue.hpp"
#include "support/NodeMapEntry.hpp"
#include "support/Reporter.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velora {

class AsmCommands;
class Node;
class Resources;
class StaticResources;
class PlayArguments;
class WaveformFront;
class WaveformGenerator;
class WavetableFront;
struct AWGCompilerConfig;
struct DeviceConstants;
struct EvalResults;
struct WaveAssignment;

// The built-in functions of the language: every call that names no user
// function comes here and is tried as a registered built-in, then as a math
// function, then as a waveform function. One per compile, made by the
// compiler.
//
// A new built-in is a member with the BuiltinBody signature whose address
// goes into its row of the registry table (CustomFunctionsRegistry.cpp); the
// deprecation, FIFO and device checks of its row run before it.
class CustomFunctions {
public:

    // Values of externalTriggering.
    static constexpr int kNoExternalTriggering = 0;
    static constexpr int kDioTriggering = 1;
    static constexpr int kTandemTriggering = 2;

    // config and deviceConstants are held by address and must outlive this.
    CustomFunctions(const AWGCompilerConfig& config, const DeviceConstants& deviceConstants,
                    std::shared_ptr<WavetableFront> wavetableFront,
                    std::shared_ptr<WaveformGenerator> waveformGenerator,
                    std::shared_ptr<AsmCommands> asmCommands, Reporter warning);
    CustomFunctions(const CustomFunctions&) = delete;
    CustomFunctions& operator=(const CustomFunctions&) = delete;

    // Runs the named function on the evaluated arguments. Never returns
    // null. Throws CustomFunctionsException, CustomFunctionsValueException or
    // the wave table's WavetableException.
    std::shared_ptr<EvalResults> call(const std::string& name, const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);

    // A name no user function may take: a built-in, a deprecated name, a
    // math function or a waveform function.
    bool isFunction(const std::string& name) const;

    // Error 73 naming `name` unless the compile's AWG kind is in the mask.
    void checkDevice(std::string_view name, AwgDeviceMask allowedKinds) const;

    // The same result with the sync of the device generation appended.
    std::shared_ptr<EvalResults> appendSync(std::shared_ptr<EvalResults> result,
                                            const std::shared_ptr<Resources>& scope) const;

    // The registry in registration order: 77 names.
    static std::span<const BuiltinRegistration> registry();
    // The registry's row of a name, or null. The index behind it is built
    // once per process and shared read-only by every compile and thread.
    static const BuiltinRegistration* findBuiltin(std::string_view name);

    // Instrument nodes (NodeBuiltins.cpp). The entry of a node path; error
    // 131 for a path that the compile's node map lacks.
    NodeMapEntry getNodeMapEntry(const std::string& path);
    void addUsedNode(const NodeMapEntry& entry, NodeAccessMode mode);
    // Whether the device option is installed; a found one becomes required.
    bool hasOption(const std::string& name);
    // The rate of frequency conversions: DEVICE_SAMPLE_RATE or the device's.
    double getSampleRate() const;
    // A write of value to the node at path, as setInt and setDouble make it.
    std::shared_ptr<EvalResults> writeNode(const EvalResultValue& path, const EvalResultValue& value,
                                           const EvalResultValue& third, const std::shared_ptr<Resources>& scope);
    // A wait of n cycles appended to result.
    std::shared_ptr<EvalResults> appendWaitCycles(std::int32_t n, std::shared_ptr<EvalResults> result,
                                                  const std::shared_ptr<Resources>& scope);
    // value's low word stored to lowAddress and its high word to highAddress.
    std::shared_ptr<EvalResults> storeRegisterPair(std::int64_t value, std::uint32_t lowAddress,
                                                   std::uint32_t highAddress, std::shared_ptr<EvalResults> result,
                                                   const std::shared_ptr<Resources>& scope);
    // Records the node at path as written by the program's own stores; a
    // path that the compile's node map lacks is left out without a message.
    void recordCustomNode(const std::string& path);

    // Whether a phase-reset mask selects only oscillators of the AWG cores
    // this sequencer drives (VESKA).
    bool isOscMaskAllowed(std::int32_t mask);

    // The ways of the shared body of playWave and its kin.
    enum class PlayMode { ePrefetch = 0, ePlay = 1, ePlayNow = 3, ePlayDigTrigger = 4 };

    // Play helpers shared by the play built-ins (PlayLengths.cpp,
    // DeviceWaves.cpp).
    //
    // Warns (msg::kWaveBelowMinimalLength) when the wave is shorter than
    // `minimum`, else (msg::kWaveSizeNotAligned) when its length is no
    // multiple of the play granularity; the wave is padded later, when it is
    // placed. Nothing for no wave.
    void checkWaveformLength(const std::shared_ptr<WaveformFront>& wave, int32_t minimum) const;
    // n rounded up to the play granularity, with msg::kPlayLengthNotAligned when it changed.
    int32_t alignPlayLength(int32_t n) const;
    // n, or the minimum play length with msg::kPlayLengthBelowMinimum when n is below it.
    int32_t checkMinPlayLength(int32_t n) const;
    // The sequencer cycles that n samples take at the rate index.
    int32_t playLengthToCycles(int32_t n, int32_t rate) const;
    // A void result whose code waits `cycles` cycles.
    std::shared_ptr<EvalResults> emitWaitCycles(int32_t cycles, const std::shared_ptr<Resources>& scope) const;
    // The one wave a device plays for the waves of its play arguments (not
    // the fillers): the wave itself, or a wave generated from them, at least
    // `minimumLength` long. `interleaveToOne` folds several waves into one
    // channel (aux play); `keepPrivate` keeps a generated wave out of the
    // program's wave table (the waves of the other devices of the group).
    std::shared_ptr<WaveformFront> makeDeviceWave(const std::vector<EvalResultValue>& waves, int32_t channelsAllowed,
                                                  bool interleaveToOne, const std::string& functionName,
                                                  int32_t minimumLength, bool keepPrivate);

    // The compile's predefined constants; set by the compiler before evaluation.
    void setStaticResources(std::shared_ptr<StaticResources> staticResources)
    {
        staticResources_ = std::move(staticResources);
    }
    // The node map, the nodes the program uses and how, and the device
    // options it needs, for the image to declare.
    const InstrumentNodes& nodes() const { return nodes_; }
    // kNoExternalTriggering until the program uses DIO or Tandem triggering;
    // then it never changes again.
    int externalTriggering() const { return externalTriggering_; }

private:
    // Declared first: the node writer holds nodes_.
    std::shared_ptr<StaticResources> staticResources_;
    InstrumentNodes nodes_;
    int externalTriggering_ = kNoExternalTriggering;

    std::shared_ptr<EvalResults> runBuiltin(const BuiltinRegistration& row,
                                            const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope);
    void warnIfDeprecated(const BuiltinRegistration& row) const;
    // Takes the one kind of external triggering a program may use; msg::kDioAndTandemMixed
    // when it already uses the other.
    void claimExternalTriggering(int kind);
    std::shared_ptr<EvalResults> callMathFunction(const std::string& name,
                                                  const std::vector<EvalResultValue>& arguments) const;

    // Waveform functions.
    std::shared_ptr<EvalResults> generate(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> callWaveformGenerator(const std::string& name,
                                                       const std::vector<EvalResultValue>& arguments,
                                                       std::shared_ptr<Resources> scope);

    // Playing and prefetching waves (PlayBuiltins.cpp).
    std::shared_ptr<EvalResults> playWave(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playWaveNow(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playWaveDigTrigger(const std::vector<EvalResultValue>& arguments,
                                                    std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> prefetch(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playWaveImpl(const std::vector<EvalResultValue>& arguments,
                                              const std::shared_ptr<Resources>& scope, PlayMode mode);
    std::shared_ptr<EvalResults> emitPlay(PlayMode mode, const PlayArguments& waves, int32_t rate, uint32_t trigger,
                                          const std::shared_ptr<Resources>& scope);
    std::shared_ptr<WaveformFront> generateDeviceWave(const std::string& generatorName,
                                                      const std::vector<Value>& arguments, bool interleaveToOne,
                                                      bool keepPrivate);

    // Explicit wave indices (WaveIndexBuiltins.cpp).
    std::shared_ptr<EvalResults> assignWaveIndex(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope);

    // Indexed, aux and DIO-triggered play (IndexedPlayBuiltins.cpp).
    std::shared_ptr<EvalResults> playWaveIndexed(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playWaveIndexedNow(const std::vector<EvalResultValue>& arguments,
                                                    std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playAuxWaveIndexed(const std::vector<EvalResultValue>& arguments,
                                                    std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playWaveIndexedImpl(const std::vector<EvalResultValue>& arguments,
                                                     const std::shared_ptr<Resources>& scope, int mode);
    std::shared_ptr<EvalResults> playAuxWave(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playDIOWave(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> prefetchIndexed(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope);
    // The aux slots of the current device's entries, gaps filled with zeros.
    std::vector<EvalResultValue> auxSlots(const std::vector<WaveAssignment>& entries);
    // A core that plays nothing waits as long as the play would take; the
    // dummy play's node is returned for the caller to name its waves.
    std::shared_ptr<Node> appendDummyPlay(EvalResults& result, int32_t length, int32_t cycles,
                                          const std::shared_ptr<Resources>& scope);

    // Node writes.
    std::shared_ptr<EvalResults> setInt(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> setDouble(const std::vector<EvalResultValue>& arguments,
                                           std::shared_ptr<Resources> scope);

    // Oscillators and sine generators.
    std::shared_ptr<EvalResults> resetOscPhase(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> setSinePhase(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> incrementSinePhase(const std::vector<EvalResultValue>& arguments,
                                                    std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> setOscFreq(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> configFreqSweep(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> setSweepStep(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> resetOscPhaseVeska(const std::vector<EvalResultValue>& arguments,
                                                    const std::shared_ptr<Resources>& scope);
    std::shared_ptr<EvalResults> resetOscPhaseLunde(const std::vector<EvalResultValue>& arguments,
                                                    const std::shared_ptr<Resources>& scope);
    std::int32_t defaultOscMask();
    std::shared_ptr<EvalResults> sinePhase(const std::vector<EvalResultValue>& arguments, const char* name,
                                           std::uint32_t storeBase);
    void checkOscillatorIndex(const EvalResultValue& oscillator, const char* name) const;
    std::string oscillatorFrequencyPath(std::int32_t oscillator) const;

    // Registers, DIO and counters.
    std::shared_ptr<EvalResults> setDIO(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getDIO(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getDIOTriggered(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getCnt(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> setUserReg(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getUserReg(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getSweeperLength(const std::vector<EvalResultValue>& arguments,
                                                  std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> readDioWord(const std::vector<EvalResultValue>& arguments, const char* name,
                                             bool triggered);
    std::shared_ptr<EvalResults> setWaveDIO(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> tableEntryOfWaves(std::int32_t index, bool indexIsParameter,
                                                   const std::vector<EvalResultValue>& playArguments);
    // A user-register number that ld and st can address; error `message`
    // (argument 0) otherwise.
    std::int32_t userRegisterNumber(const EvalResultValue& argument, int message) const;

    // Messages into the listing.
    std::shared_ptr<EvalResults> error(const std::vector<EvalResultValue>& arguments,
                                       std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> info(const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> message(const std::vector<EvalResultValue>& arguments, const char* name,
                                         bool isError) const;
    static std::string formatMessageArguments(const std::vector<EvalResultValue>& arguments,
                                              const std::string& name);

    // Waits for time, waves and the play queue (WaitBuiltins.cpp).
    std::shared_ptr<EvalResults> wait(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitWave(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitPlayQueueEmpty(const std::vector<EvalResultValue>& arguments,
                                                    std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitTimestamp(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitConstantCycles(const EvalResultValue& cycles, Resources& scope);

    // Waits on trigger inputs, oscillators and demodulators (TriggerWaitBuiltins.cpp).
    std::shared_ptr<EvalResults> waitTrigger(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitAnaTrigger(const std::vector<EvalResultValue>& arguments,
                                                std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitDigTrigger(const std::vector<EvalResultValue>& arguments,
                                                std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitDIOTrigger(const std::vector<EvalResultValue>& arguments,
                                                std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitTandemTrigger(const std::vector<EvalResultValue>& arguments,
                                                   std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitCntTrigger(const std::vector<EvalResultValue>& arguments,
                                                std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitQAResultTrigger(const std::vector<EvalResultValue>& arguments,
                                                     std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitDemodOscPhase(const std::vector<EvalResultValue>& arguments,
                                                   std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitDemodSample(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> waitSineOscPhase(const std::vector<EvalResultValue>& arguments,
                                                  std::shared_ptr<Resources> scope);
    // *addi r, R0, mask* and *wtrig r, r*: waits until the masked inputs are set.
    void appendWaitUntilSet(EvalResults& result, int32_t mask) const;
    // *st R0, 64 + index*: on the kinds without trigger masks the store waits.
    void appendWaitOnInput(EvalResults& result, Resources& scope, const std::string& indexName) const;

    // The trigger register (TriggerBuiltins.cpp).
    std::shared_ptr<EvalResults> setTrigger(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getTrigger(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getDigTrigger(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getAnaTrigger(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope);
    // The trigger register's bits under `mask` into a fresh register; with a
    // label prefix the result is reduced to 0 or 1.
    std::shared_ptr<EvalResults> readTriggerBits(int32_t mask, const std::string& labelPrefix) const;

    // Timed execution (TimedExecutionBuiltins.cpp).
    std::shared_ptr<EvalResults> now(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> at(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);

    // The instrument's pseudo-random number generator (PrngBuiltins.cpp).
    std::shared_ptr<EvalResults> setPRNGSeed(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> setPRNGRange(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getPRNGValue(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope);

    // Sequencer control (SequencerControlBuiltins.cpp).
    std::shared_ptr<EvalResults> lock(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> unlock(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> lockOrUnlock(const std::vector<EvalResultValue>& arguments, bool locking);
    std::shared_ptr<EvalResults> sync(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> setID(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> setRate(const std::vector<EvalResultValue>& arguments,
                                         std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> setPrecompClear(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> randomSeed(const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> resetRTLoggerTimestamp(const std::vector<EvalResultValue>& arguments,
                                                        std::shared_ptr<Resources> scope);

    // Feedback reads (FeedbackBuiltins.cpp).
    std::shared_ptr<EvalResults> getFeedback(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getTandemData(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> readFeedback(const std::vector<EvalResultValue>& arguments,
                                              const std::shared_ptr<Resources>& scope, const char* name);
    // With exactly two arguments on the kinds that take one, the second
    // stored to user register 111 for the instrument to read; otherwise the
    // second argument is not read at all. `name` is the calling built-in's,
    // for a second argument that is no 32-bit number. Returns `result`.
    std::shared_ptr<EvalResults> storeSecondArgument(const std::vector<EvalResultValue>& arguments,
                                                     std::shared_ptr<EvalResults> result,
                                                     const std::shared_ptr<Resources>& scope, const char* name);

    // Wave-table plays (TableEntryBuiltins.cpp, TablePlayBuiltins.cpp).
    std::shared_ptr<EvalResults> executeTableEntry(const std::vector<EvalResultValue>& arguments,
                                                   std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playWaveDIO(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playWaveTandem(const std::vector<EvalResultValue>& arguments,
                                                std::shared_ptr<Resources> scope);

    // Plays without a wave (HoldZeroPlayBuiltins.cpp).
    std::shared_ptr<EvalResults> playHold(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playZero(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> playWithoutWave(const std::vector<EvalResultValue>& arguments, const char* name,
                                                 bool hold);

    // The readout unit (ReadoutBuiltins.cpp).
    std::shared_ptr<EvalResults> startQA(const std::vector<EvalResultValue>& arguments,
                                         std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> startQAMonitor(const std::vector<EvalResultValue>& arguments,
                                                std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> startQAResult(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> scope);
    std::shared_ptr<EvalResults> getQAResult(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope);
    // startWord then the trigger value alone to the readout trigger register.
    std::shared_ptr<EvalResults> appendReadoutTrigger(std::shared_ptr<EvalResults> result, uint32_t startWord,
                                                      uint32_t trigger) const;

    const AWGCompilerConfig* config_;
    const DeviceConstants* deviceConstants_;
    std::shared_ptr<WavetableFront> wavetableFront_;
    // Waves derived from the program's waves by the play built-ins.
    std::shared_ptr<WavetableFront> localWavetableFront_;
    std::shared_ptr<WaveformGenerator> waveformGenerator_;
    std::shared_ptr<AsmCommands> asmCommands_;
    NodeWriter nodeWriter_;
    MathCompiler mathCompiler_;
    std::unordered_set<std::string> indexedWaveNames_;
    Reporter warningCallback_;
};

}  // namespace velora
