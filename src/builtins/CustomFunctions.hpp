#pragma once

#include "asm/EvalResultsHandle.hpp"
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
#include <optional>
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
struct ShapeContext;
struct WaveAssignment;
enum class WaveUse : uint8_t;

// The built-in functions of the language: every call that names no user
// function comes here and is tried as a registered built-in, then as a math
// function, then as a waveform function. One per compile, made by the
// compiler.
//
// A new built-in is a member with the BuiltinBody signature whose address
// goes into its row of the registry table (CustomFunctionsRegistry.cpp); the
// deprecation, FIFO, device and shape checks of its row run before it.
// Every callable declares its shape (frontend/CallShape.hpp): a built-in in
// its row, applied once by callBuiltin after the device check; a math
// function through MathCompiler::shapeOf; a waveform function in its column
// of wavegen/WaveformRegistry.cpp, applied through generate's row to a call
// with an unbound argument (a bound call is checked by the function as it
// reads its arguments, a value before the kind of the next). So a body
// takes the count and kinds as given and checks values only.
//
// Writing a body:
// - A number that does not convert (Value::toInt, toDouble) is refused with
//   the built-in's own message where it names one (convertedInt,
//   intArgument); otherwise runBuiltin turns the failure into a value error
//   at that argument (message 5 beyond 32 bits, 110 for a text that is no
//   number), so that no library text reaches the report. An argument whose
//   built-in names a range is read with rangedInt (BuiltinArguments.hpp).
// - A body never looks for unbound arguments. An unbound argument has its
//   parameter's kind, so the shape check treats it as any other (a message
//   that would show its value, or that its value chooses, waits, as
//   generate's name does). Where some argument is bound or the row lists
//   waves, runUnbound runs the body on the stand-ins and keeps a refusal only
//   where the arguments it names (decidedBy) are all bound; a refusal names
//   the arguments that decide it (ArgumentSet), all of them where several
//   do, or the call as written (ArgumentSet::asWritten) where it holds
//   whatever the unbound values are. The play-list reader keeps the rule for
//   the play built-ins (PlayArguments::waitsForWaves). The run's result is
//   dropped for an unbound value of the row's kind; a row that makes
//   something lasting from its values (kWaitsForValues) is not run on
//   stand-ins at all.
// - State kept for the rest of the compile (a claim, a set of names, a node,
//   a wave's fields) changes only with its undo recorded while
//   effectJournal::recording() (frontend/EffectJournal.hpp); the front wave
//   table and InstrumentNodes do this for what they hold.
// - A built-in that takes waves for channels reads them with PlayArguments
//   and gets the one wave a core plays from makeDeviceWave (DeviceWaves.cpp).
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
    //
    // An argument that is a parameter of a user function whose definition is
    // being checked, or a value computed from one (ValueKind eARG), holds no
    // value yet, only a stand-in, but its kind is known. Such a call reports
    // what the name, device, count and kinds decide (the callable's shape),
    // and the refusals of the body that its bound arguments and the call as
    // written decide alone; everything the unbound values decide (ranges,
    // names, formats, the waves and nodes they select, warnings) belongs to
    // the calls of the function, which run the callable again with the bound
    // values. It records nothing that lasts and yields an unbound value of the
    // callable's result kind, which the code around it checks as any value of
    // that kind.
    EvalResultsHandle call(const std::string& name, const std::vector<EvalResultValue>& arguments,
                           std::shared_ptr<Resources> scope);

    // A name no user function may take: a built-in, a deprecated name, a
    // math function or a waveform function.
    bool isFunction(const std::string& name) const;

    // Error 73 naming `name` unless the compile's AWG kind is in the mask.
    void checkDevice(std::string_view name, AwgDeviceMask allowedKinds) const;

    // The same result with the sync of the device generation appended.
    EvalResultsHandle appendSync(EvalResultsHandle result,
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
    EvalResultsHandle writeNode(const EvalResultValue& path, const EvalResultValue& value,
                                const EvalResultValue& third, const std::shared_ptr<Resources>& scope);
    // A wait of n cycles appended to result.
    EvalResultsHandle appendWaitCycles(std::int32_t n, EvalResultsHandle result,
                                       const std::shared_ptr<Resources>& scope);
    // value's low word stored to lowAddress and its high word to highAddress.
    EvalResultsHandle storeRegisterPair(std::int64_t value, std::uint32_t lowAddress,
                                        std::uint32_t highAddress, EvalResultsHandle result,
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
    EvalResultsHandle emitWaitCycles(int32_t cycles, const std::shared_ptr<Resources>& scope) const;
    // The one wave a device plays for the waves of its play arguments (not
    // the fillers): the wave itself, or a wave generated from them, at least
    // `minimumLength` long. `interleaveToOne` folds several waves into one
    // channel (aux play); `keepPrivate` keeps a generated wave out of the
    // program's wave table (the waves of the other devices of the group).
    std::shared_ptr<WaveformFront> makeDeviceWave(const std::vector<EvalResultValue>& waves, int32_t channelsAllowed,
                                                  bool interleaveToOne, const std::string& functionName,
                                                  int32_t minimumLength, bool keepPrivate);
    // `node` names `wave` in its wave slot `slot`, reached through
    // `identity` (playedIdentity): a store that sets the identity apart later
    // moves the node to the copy. Nothing without a wave or an identity.
    void followIdentity(const std::shared_ptr<Node>& node, std::size_t slot, const std::shared_ptr<WaveformFront>& wave,
                        std::optional<uint32_t> identity, WaveUse use) const;

    // The compile's predefined constants; set by the compiler before evaluation.
    void setStaticResources(std::shared_ptr<StaticResources> staticResources)
    {
        staticResources_ = std::move(staticResources);
    }
    // The node map, the nodes the program uses and how, and the device
    // options it needs, for the image to declare.
    const InstrumentNodes& nodes() const { return nodes_; }
    // kNoExternalTriggering until the program uses DIO or Tandem triggering;
    // then it never changes again, but for the claim of a pass whose effects
    // are not kept, which its end takes back.
    int externalTriggering() const { return externalTriggering_; }

private:
    // Declared first: the node writer holds nodes_.
    std::shared_ptr<StaticResources> staticResources_;
    InstrumentNodes nodes_;
    int externalTriggering_ = kNoExternalTriggering;

    // A registered built-in: deprecation, FIFO, admission, shape, body.
    EvalResultsHandle callBuiltin(const BuiltinRegistration& row, const std::vector<EvalResultValue>& arguments,
                                  std::shared_ptr<Resources> scope);
    // The body, its conversion failures turned into value errors.
    EvalResultsHandle runBuiltin(const BuiltinRegistration& row,
                                 const std::vector<EvalResultValue>& arguments,
                                 std::shared_ptr<Resources> scope);
    // The claims, device and grouping checks of a row, which hold whatever
    // its arguments are.
    void admitBuiltin(const BuiltinRegistration& row);
    // The body of a call with arguments at the `unbound` positions that wait
    // for a call: see call().
    void runUnbound(const BuiltinRegistration& row, const std::vector<EvalResultValue>& arguments,
                    std::shared_ptr<Resources> scope, ArgumentSet unbound);
    void warnIfDeprecated(const BuiltinRegistration& row) const;
    // Takes the one kind of external triggering a program may use; msg::kDioAndTandemMixed
    // when it already uses the other.
    void claimExternalTriggering(int kind);
    EvalResultsHandle callMathFunction(const std::string& name,
                                       const std::vector<EvalResultValue>& arguments) const;
    // The compile's settings, warnings and waveform names, for a shape check.
    ShapeContext shapeContext() const;

    // Waveform functions.
    EvalResultsHandle generate(const std::vector<EvalResultValue>& arguments,
                               std::shared_ptr<Resources> scope);
    EvalResultsHandle callWaveformGenerator(const std::string& name,
                                            const std::vector<EvalResultValue>& arguments,
                                            std::shared_ptr<Resources> scope);

    // Playing and prefetching waves (PlayBuiltins.cpp).
    EvalResultsHandle playWave(const std::vector<EvalResultValue>& arguments,
                               std::shared_ptr<Resources> scope);
    EvalResultsHandle playWaveNow(const std::vector<EvalResultValue>& arguments,
                                  std::shared_ptr<Resources> scope);
    EvalResultsHandle playWaveDigTrigger(const std::vector<EvalResultValue>& arguments,
                                         std::shared_ptr<Resources> scope);
    EvalResultsHandle prefetch(const std::vector<EvalResultValue>& arguments,
                               std::shared_ptr<Resources> scope);
    EvalResultsHandle playWaveImpl(const std::vector<EvalResultValue>& arguments,
                                   const std::shared_ptr<Resources>& scope, PlayMode mode);
    EvalResultsHandle emitPlay(PlayMode mode, const PlayArguments& waves, int32_t rate, uint32_t trigger,
                               const std::shared_ptr<Resources>& scope);
    std::shared_ptr<WaveformFront> generateDeviceWave(const std::string& generatorName,
                                                      const std::vector<Value>& arguments, bool interleaveToOne,
                                                      bool keepPrivate);

    // Explicit wave indices (WaveIndexBuiltins.cpp).
    EvalResultsHandle assignWaveIndex(const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);

    // Indexed, aux and DIO-triggered play (IndexedPlayBuiltins.cpp).
    EvalResultsHandle playWaveIndexed(const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);
    EvalResultsHandle playWaveIndexedNow(const std::vector<EvalResultValue>& arguments,
                                         std::shared_ptr<Resources> scope);
    EvalResultsHandle playAuxWaveIndexed(const std::vector<EvalResultValue>& arguments,
                                         std::shared_ptr<Resources> scope);
    EvalResultsHandle playWaveIndexedImpl(const std::vector<EvalResultValue>& arguments,
                                          const std::shared_ptr<Resources>& scope, int mode);
    EvalResultsHandle playAuxWave(const std::vector<EvalResultValue>& arguments,
                                  std::shared_ptr<Resources> scope);
    EvalResultsHandle playDIOWave(const std::vector<EvalResultValue>& arguments,
                                  std::shared_ptr<Resources> scope);
    EvalResultsHandle prefetchIndexed(const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);
    // The aux slots of the current device's entries, gaps filled with zeros.
    std::vector<EvalResultValue> auxSlots(const std::vector<WaveAssignment>& entries);
    // A core that plays nothing waits as long as the play would take; the
    // dummy play's node is returned for the caller to name its waves.
    std::shared_ptr<Node> appendDummyPlay(EvalResults& result, int32_t length, int32_t cycles,
                                          const std::shared_ptr<Resources>& scope);

    // Node writes.
    EvalResultsHandle setInt(const std::vector<EvalResultValue>& arguments,
                             std::shared_ptr<Resources> scope);
    EvalResultsHandle setDouble(const std::vector<EvalResultValue>& arguments,
                                std::shared_ptr<Resources> scope);

    // Oscillators and sine generators.
    EvalResultsHandle resetOscPhase(const std::vector<EvalResultValue>& arguments,
                                    std::shared_ptr<Resources> scope);
    EvalResultsHandle setSinePhase(const std::vector<EvalResultValue>& arguments,
                                   std::shared_ptr<Resources> scope);
    EvalResultsHandle incrementSinePhase(const std::vector<EvalResultValue>& arguments,
                                         std::shared_ptr<Resources> scope);
    EvalResultsHandle setOscFreq(const std::vector<EvalResultValue>& arguments,
                                 std::shared_ptr<Resources> scope);
    EvalResultsHandle configFreqSweep(const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);
    EvalResultsHandle setSweepStep(const std::vector<EvalResultValue>& arguments,
                                   std::shared_ptr<Resources> scope);
    EvalResultsHandle resetOscPhaseVeska(const std::vector<EvalResultValue>& arguments,
                                         const std::shared_ptr<Resources>& scope);
    EvalResultsHandle resetOscPhaseLunde(const std::vector<EvalResultValue>& arguments,
                                         const std::shared_ptr<Resources>& scope);
    std::int32_t defaultOscMask();
    EvalResultsHandle sinePhase(const std::vector<EvalResultValue>& arguments, const char* name,
                                std::uint32_t storeBase);
    void checkOscillatorIndex(const EvalResultValue& oscillator, const char* name) const;
    std::string oscillatorFrequencyPath(std::int32_t oscillator) const;

    // Registers, DIO and counters.
    EvalResultsHandle setDIO(const std::vector<EvalResultValue>& arguments,
                             std::shared_ptr<Resources> scope);
    EvalResultsHandle getDIO(const std::vector<EvalResultValue>& arguments,
                             std::shared_ptr<Resources> scope);
    EvalResultsHandle getDIOTriggered(const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);
    EvalResultsHandle getCnt(const std::vector<EvalResultValue>& arguments,
                             std::shared_ptr<Resources> scope);
    EvalResultsHandle setUserReg(const std::vector<EvalResultValue>& arguments,
                                 std::shared_ptr<Resources> scope);
    EvalResultsHandle getUserReg(const std::vector<EvalResultValue>& arguments,
                                 std::shared_ptr<Resources> scope);
    EvalResultsHandle getSweeperLength(const std::vector<EvalResultValue>& arguments,
                                       std::shared_ptr<Resources> scope);
    // The DIO word into a fresh register, or the word that triggered.
    EvalResultsHandle readDioWord(bool triggered);
    EvalResultsHandle setWaveDIO(const std::vector<EvalResultValue>& arguments,
                                 std::shared_ptr<Resources> scope);
    EvalResultsHandle tableEntryOfWaves(std::int32_t index, const std::vector<EvalResultValue>& playArguments);
    // A user-register number that ld and st can address; error `message`
    // (argument 0) otherwise.
    std::int32_t userRegisterNumber(const EvalResultValue& argument, int message) const;

    // Messages into the listing.
    EvalResultsHandle error(const std::vector<EvalResultValue>& arguments,
                            std::shared_ptr<Resources> scope);
    EvalResultsHandle info(const std::vector<EvalResultValue>& arguments,
                           std::shared_ptr<Resources> scope);
    EvalResultsHandle message(const std::vector<EvalResultValue>& arguments, const char* name,
                              bool isError) const;
    static std::string formatMessageArguments(const std::vector<EvalResultValue>& arguments,
                                              const std::string& name);

    // Waits for time, waves and the play queue (WaitBuiltins.cpp).
    EvalResultsHandle wait(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    EvalResultsHandle waitWave(const std::vector<EvalResultValue>& arguments,
                               std::shared_ptr<Resources> scope);
    EvalResultsHandle waitPlayQueueEmpty(const std::vector<EvalResultValue>& arguments,
                                         std::shared_ptr<Resources> scope);
    EvalResultsHandle waitTimestamp(const std::vector<EvalResultValue>& arguments,
                                    std::shared_ptr<Resources> scope);
    EvalResultsHandle waitConstantCycles(const EvalResultValue& cycles, Resources& scope);

    // Waits on trigger inputs, oscillators and demodulators (TriggerWaitBuiltins.cpp).
    EvalResultsHandle waitTrigger(const std::vector<EvalResultValue>& arguments,
                                  std::shared_ptr<Resources> scope);
    EvalResultsHandle waitAnaTrigger(const std::vector<EvalResultValue>& arguments,
                                     std::shared_ptr<Resources> scope);
    EvalResultsHandle waitDigTrigger(const std::vector<EvalResultValue>& arguments,
                                     std::shared_ptr<Resources> scope);
    EvalResultsHandle waitDIOTrigger(const std::vector<EvalResultValue>& arguments,
                                     std::shared_ptr<Resources> scope);
    EvalResultsHandle waitTandemTrigger(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope);
    EvalResultsHandle waitCntTrigger(const std::vector<EvalResultValue>& arguments,
                                     std::shared_ptr<Resources> scope);
    EvalResultsHandle waitQAResultTrigger(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> scope);
    EvalResultsHandle waitDemodOscPhase(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope);
    EvalResultsHandle waitDemodSample(const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);
    EvalResultsHandle waitSineOscPhase(const std::vector<EvalResultValue>& arguments,
                                       std::shared_ptr<Resources> scope);
    // *addi r, R0, mask* and *wtrig r, r*: waits until the masked inputs are set.
    void appendWaitUntilSet(EvalResults& result, int32_t mask) const;
    // *st R0, 64 + index*: on the kinds without trigger masks the store waits.
    void appendWaitOnInput(EvalResults& result, Resources& scope, const std::string& indexName) const;

    // The trigger register (TriggerBuiltins.cpp).
    EvalResultsHandle setTrigger(const std::vector<EvalResultValue>& arguments,
                                 std::shared_ptr<Resources> scope);
    EvalResultsHandle getTrigger(const std::vector<EvalResultValue>& arguments,
                                 std::shared_ptr<Resources> scope);
    EvalResultsHandle getDigTrigger(const std::vector<EvalResultValue>& arguments,
                                    std::shared_ptr<Resources> scope);
    EvalResultsHandle getAnaTrigger(const std::vector<EvalResultValue>& arguments,
                                    std::shared_ptr<Resources> scope);
    // The trigger register's bits under `mask` into a fresh register; with a
    // label prefix the result is reduced to 0 or 1.
    EvalResultsHandle readTriggerBits(int32_t mask, const std::string& labelPrefix) const;

    // Timed execution (TimedExecutionBuiltins.cpp).
    EvalResultsHandle now(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    EvalResultsHandle at(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);

    // The instrument's pseudo-random number generator (PrngBuiltins.cpp).
    EvalResultsHandle setPRNGSeed(const std::vector<EvalResultValue>& arguments,
                                  std::shared_ptr<Resources> scope);
    EvalResultsHandle setPRNGRange(const std::vector<EvalResultValue>& arguments,
                                   std::shared_ptr<Resources> scope);
    EvalResultsHandle getPRNGValue(const std::vector<EvalResultValue>& arguments,
                                   std::shared_ptr<Resources> scope);

    // Sequencer control (SequencerControlBuiltins.cpp).
    EvalResultsHandle lock(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    EvalResultsHandle unlock(const std::vector<EvalResultValue>& arguments,
                             std::shared_ptr<Resources> scope);
    EvalResultsHandle lockOrUnlock(const std::vector<EvalResultValue>& arguments, bool locking);
    EvalResultsHandle sync(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    EvalResultsHandle setID(const std::vector<EvalResultValue>& arguments, std::shared_ptr<Resources> scope);
    EvalResultsHandle setRate(const std::vector<EvalResultValue>& arguments,
                              std::shared_ptr<Resources> scope);
    EvalResultsHandle setPrecompClear(const std::vector<EvalResultValue>& arguments,
                                      std::shared_ptr<Resources> scope);
    EvalResultsHandle randomSeed(const std::vector<EvalResultValue>& arguments,
                                 std::shared_ptr<Resources> scope);
    EvalResultsHandle resetRTLoggerTimestamp(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope);

    // Feedback reads (FeedbackBuiltins.cpp).
    EvalResultsHandle getFeedback(const std::vector<EvalResultValue>& arguments,
                                  std::shared_ptr<Resources> scope);
    EvalResultsHandle getTandemData(const std::vector<EvalResultValue>& arguments,
                                    std::shared_ptr<Resources> scope);
    EvalResultsHandle readFeedback(const std::vector<EvalResultValue>& arguments,
                                   const std::shared_ptr<Resources>& scope, const char* name);
    // With exactly two arguments on the kinds that take one, the second
    // stored to user register 111 for the instrument to read; otherwise the
    // second argument is not read at all. `name` is the calling built-in's,
    // for a second argument that is no 32-bit number. Returns `result`.
    EvalResultsHandle storeSecondArgument(const std::vector<EvalResultValue>& arguments,
                                          EvalResultsHandle result,
                                          const std::shared_ptr<Resources>& scope, const char* name);

    // Wave-table plays (TableEntryBuiltins.cpp, TablePlayBuiltins.cpp).
    EvalResultsHandle executeTableEntry(const std::vector<EvalResultValue>& arguments,
                                        std::shared_ptr<Resources> scope);
    EvalResultsHandle playWaveDIO(const std::vector<EvalResultValue>& arguments,
                                  std::shared_ptr<Resources> scope);
    EvalResultsHandle playWaveTandem(const std::vector<EvalResultValue>& arguments,
                                     std::shared_ptr<Resources> scope);

    // Plays without a wave (HoldZeroPlayBuiltins.cpp).
    EvalResultsHandle playHold(const std::vector<EvalResultValue>& arguments,
                               std::shared_ptr<Resources> scope);
    EvalResultsHandle playZero(const std::vector<EvalResultValue>& arguments,
                               std::shared_ptr<Resources> scope);
    EvalResultsHandle playWithoutWave(const std::vector<EvalResultValue>& arguments, const char* name,
                                      bool hold);

    // The readout unit (ReadoutBuiltins.cpp).
    EvalResultsHandle startQA(const std::vector<EvalResultValue>& arguments,
                              std::shared_ptr<Resources> scope);
    EvalResultsHandle startQAMonitor(const std::vector<EvalResultValue>& arguments,
                                     std::shared_ptr<Resources> scope);
    EvalResultsHandle startQAResult(const std::vector<EvalResultValue>& arguments,
                                    std::shared_ptr<Resources> scope);
    EvalResultsHandle getQAResult(const std::vector<EvalResultValue>& arguments,
                                  std::shared_ptr<Resources> scope);
    // startWord then the trigger value alone to the readout trigger register.
    EvalResultsHandle appendReadoutTrigger(EvalResultsHandle result, uint32_t startWord,
                                           uint32_t trigger) const;

    const AWGCompilerConfig* config_;
    const DeviceConstants* deviceConstants_;
    std::shared_ptr<WavetableFront> wavetableFront_;
    // Waves derived from the program's waves by the play built-ins.
    std::shared_ptr<WavetableFront> localWavetableFront_;
    std::shared_ptr<WaveformGenerator> waveformGenerator_;
    std::shared_ptr<AsmCommands> asmCommands_;
    // Set while a call with an unbound parameter runs: its warnings are
    // given by the call that binds the parameter.
    bool unboundCall_ = false;
    NodeWriter nodeWriter_;
    MathCompiler mathCompiler_;
    std::unordered_set<std::string> indexedWaveNames_;
    Reporter warningCallback_;
};

}  // namespace velora
