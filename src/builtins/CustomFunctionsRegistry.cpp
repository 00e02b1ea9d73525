/*
 * Builds the one constant table of built-in functions and a name lookup over it. The file-local
 * helpers word shape messages and build play-wave steps, and they feed constexpr arrays of shape
 * steps, each listing in order the count and kind checks for a family of built-ins, some limited
 * to certain AWG kinds by a mask. Every row of registry() points at one of these arrays and at a
 * member of CustomFunctions. The static array lives once for the whole program, and findBuiltin
 * builds its name index from registry() on first use and answers every later lookup from it.
 */
#include "builtins/CustomFunctions.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/MessageIds.hpp"
#include "support/NameIndex.hpp"
#include "support/NeverDestroyed.hpp"

namespace velora {

namespace {

// The messages of shape steps (frontend/CallShape.hpp).
constexpr ShapeMessage text(int id)
{
    // Pairs a message id with Wording::Text and no counts, for messages whose text needs nothing
    // from the call.
    return {id, Wording::Text};
}
// Same as text(), but with Wording::Name, the wording used by most of the "function expects"
// messages below.
constexpr ShapeMessage named(int id)
{
    // Only the id and wording are given, so any count fields of ShapeMessage keep their defaults.
    return {id, Wording::Name};
}
// Carries one number into the message alongside the name, such as the 2 in kSetWaveDio's "at
// least" message, kept apart from the count the step itself checks.
constexpr ShapeMessage namedCount(int id, int32_t first)
{
    // The number is only message text: kAssignWaveIndex words 2 while its count step accepts one
    // argument.
    return {id, Wording::NameCount, first};
}
// Carries two numbers, as the range bounds of kStartQA: 1 and 5 on LUNDEA, 0 and 4 elsewhere.
constexpr ShapeMessage namedCounts(int id, int32_t first, int32_t second)
{
    // Second count goes in the field after the first, in the order the message reads them.
    return {id, Wording::NameCounts, first, second};
}
// For the wordings that have no helper of their own (Kind, FirstText, KindNamePlace, NameKind),
// chosen by the caller.
constexpr ShapeMessage wording(int id, Wording how)
{
    // No counts, as with text() and named().
    return {id, how};
}

// Builds a PlayWaves step whose wave list starts at argument firstWave, so a leading trigger or
// index argument (kPlayDigTrigger, kSetWaveDio) is skipped.
constexpr ShapeStep playWaves(uint16_t firstWave, PlayTail tail)
{
    // Brace initialisation sets only the check and its first position; every other field keeps its
    // default here.
    ShapeStep step{ShapeStep::Check::PlayWaves, firstWave};
    // The tail picks how the arguments after the waves are read: Rate for kPlay, Indexed for
    // kPlayIndexed, WaveIndex for kAssignWaveIndex.
    step.tail = tail;
    // Constexpr, so the arrays that call it stay constant tables.
    return step;
}

// Open upper bound for both counts and kind ranges: argumentCount(1, kEnd, ...) means at least
// one, and argumentKinds(1, kEnd, ...) reaches every argument from the second on.
constexpr uint16_t kEnd = ShapeStep::kNoLimit;
// Every AWG kind except one, built by clearing that kind's bits from kAll; paired with the kind's
// own mask, it splits one built-in's steps into two sets, as in kWaitDigTrigger.
constexpr AwgDeviceMask kNotMelk = awgmask::kAll & ~awgmask::kMelk;
constexpr AwgDeviceMask kNotMelkd = awgmask::kAll & ~awgmask::kMelkd;
constexpr AwgDeviceMask kNotVeska = awgmask::kAll & ~awgmask::kVeska;
constexpr AwgDeviceMask kNotLundea = awgmask::kAll & ~awgmask::kLundea;

// The shapes of the built-ins, with the messages their calls have always
// given, in the order they were checked.
constexpr ShapeStep kNoArguments[] = {argumentCount(0, 0, named(msg::kFunctionExpectsNoArguments))};
// Both steps give the same message, so a wrong count and a wrong kind read alike to the user.
constexpr ShapeStep kOneNumber[] = {
    argumentCount(1, 1, named(msg::kFunctionExpectsOneConstCvarOrVar)),
    argumentKinds(0, 1, kNumberKind, named(msg::kFunctionExpectsOneConstCvarOrVar))};
// A number known while compiling only; unlike kOneNumber, a var is refused.
constexpr ShapeStep kOneConstant[] = {argumentCount(1, 1, named(msg::kFunctionExpectsConst)),
                                      argumentKinds(0, 1, kConstantKind, named(msg::kFunctionExpectsConst))};
// Same checks as kOneConstant, but a wrong count keeps the broader const/cvar/var message while a
// wrong kind asks for a const.
constexpr ShapeStep kCountedConstant[] = {argumentCount(1, 1, named(msg::kFunctionExpectsOneConstCvarOrVar)),
                                          argumentKinds(0, 1, kConstantKind, named(msg::kFunctionExpectsConst))};
// Kind range 0 to 2 covers both arguments with one step.
constexpr ShapeStep kTwoConstants[] = {argumentCount(2, 2, named(msg::kFunctionExpectsConstConst)),
                                       argumentKinds(0, 2, kConstantKind, named(msg::kFunctionExpectsConstConst))};
// MELKA and MELKD also take the state to wait for.
constexpr ShapeStep kWaitDigTrigger[] = {
    argumentCount(2, 2, named(msg::kFunctionExpectsConstConst), awgmask::kMelk),
    argumentKinds(0, 2, kConstantKind, named(msg::kFunctionExpectsConstConst), awgmask::kMelk),
    argumentCount(1, 1, named(msg::kFunctionExpectsConst), kNotMelk),
    argumentKinds(0, 1, kConstantKind, named(msg::kFunctionExpectsConst), kNotMelk)};
// Accepts one or two arguments; a second one raises the CountWarning with the given text instead
// of a refusal, and the kind step covers only argument 0, so the ignored second argument may be
// any kind.
constexpr ShapeStep kWaitDemodOscPhase[] = {
    argumentCount(1, 2, named(msg::kFunctionExpectsConst)),
    {ShapeStep::Check::CountWarning, 2, 2, kAnyKind, {}, awgmask::kAll, PlayTail::Rate,
     "second argument to waitDemodOscPhase is deprecated and will be ignored"},
    argumentKinds(0, 1, kConstantKind, named(msg::kFunctionExpectsConst))};
// One sine generator per sequencer but on VESKA: it has no number there.
constexpr ShapeStep kWaitSineOscPhase[] = {
    argumentCount(0, 0, named(msg::kFunctionExpectsNoArguments), kNotVeska),
    argumentCount(1, 1, named(msg::kFunctionExpectsConst), awgmask::kVeska),
    argumentKinds(0, 1, kConstantKind, named(msg::kFunctionExpectsConst), awgmask::kVeska)};
// MELKD takes no argument at all; every other kind takes zero or one const, and gets its own
// message for a wrong count.
constexpr ShapeStep kResetOscPhase[] = {
    argumentCount(0, 0, named(msg::kFunctionExpectsNoArguments), awgmask::kMelkd),
    argumentCount(0, 1, text(msg::kResetOscPhaseExpectsOneConst), kNotMelkd),
    argumentKinds(0, 1, kConstantKind, named(msg::kFunctionExpectsConst), kNotMelkd)};
// VESKA has two sine generators per core, chosen by the first argument.
constexpr ShapeStep kSinePhase[] = {argumentCount(2, 2, named(msg::kExpectsTwoConst), awgmask::kVeska),
                                    argumentCount(1, 1, named(msg::kExpectsOneConst), kNotVeska),
                                    argumentKinds(0, kEnd, kConstantKind, named(msg::kFunctionExpectsConst))};
// Count and kind share one message; any number kind passes, var included.
constexpr ShapeStep kSetTrigger[] = {argumentCount(1, 1, text(msg::kSetTriggerExpectsOneArgument)),
                                     argumentKinds(0, 1, kNumberKind, text(msg::kSetTriggerExpectsOneArgument))};
// Wording::Kind is used for the two kind messages, so they can word the kind that was found, while
// the count message is plain text.
constexpr ShapeStep kSetInt[] = {
    argumentCount(2, 2, text(msg::kSetIntArgumentCount)),
    argumentKinds(0, 1, kStringKind, wording(msg::kSetIntFirstNotString, Wording::Kind)),
    argumentKinds(1, 2, kNumberKind, wording(msg::kSetIntSecondNotVarOrConst, Wording::Kind))};
// Two or three arguments: name string, value as number, then an optional const, each position with
// its own kind message.
constexpr ShapeStep kSetDouble[] = {
    argumentCount(2, 3, text(msg::kSetDoubleArgumentCount)),
    argumentKinds(0, 1, kStringKind, wording(msg::kSetDoubleFirstNotString, Wording::Kind)),
    argumentKinds(1, 2, kNumberKind, wording(msg::kSetDoubleSecondNotVarOrConst, Wording::Kind)),
    argumentKinds(2, 3, kConstantKind, wording(msg::kSetDoubleThirdNotConst, Wording::Kind))};
// No arguments; the 0 goes into the message as the count of arguments given.
constexpr ShapeStep kRandomSeed[] = {argumentCount(0, 0, namedCount(msg::kFunctionArgumentsGiven, 0))};
// The function's name comes first, then its own arguments in its own shape;
// the name's text words two of the messages.
constexpr ShapeStep kGenerate[] = {
    argumentCount(1, kEnd, text(msg::kGenerateExpectsString)),
    argumentKinds(0, 1, kStringKind, text(msg::kGenerateExpectsString)),
    argumentCount(2, kEnd, wording(msg::kCalledWithoutArguments, Wording::FirstText)),
    argumentKinds(1, kEnd, kNotVarKind, wording(msg::kNoVarArguments, Wording::FirstText)),
    {ShapeStep::Check::WaveformName, 0},
    {ShapeStep::Check::WaveformArguments, 1}};
// Register index must be a const, while the value written may be a var.
constexpr ShapeStep kSetUserReg[] = {
    argumentCount(2, 2, text(msg::kSetUserRegArgumentCount)),
    argumentKinds(0, 1, kConstantKind, text(msg::kSetUserRegFirstNotConst)),
    argumentKinds(1, 2, kNumberKind, text(msg::kSetUserRegSecondNotVarOrConst))};
// Count refusal uses its own text; a non-const index gets the shared named message.
constexpr ShapeStep kGetUserReg[] = {argumentCount(1, 1, text(msg::kGetUserRegExpectsOneConst)),
                                     argumentKinds(0, 1, kConstantKind, named(msg::kFunctionExpectsConst))};
// Same pattern as kGetUserReg: own count text, shared kind message.
constexpr ShapeStep kGetSweeperLength[] = {argumentCount(1, 1, text(msg::kGetSweeperLengthArguments)),
                                           argumentKinds(0, 1, kConstantKind, named(msg::kFunctionExpectsConst))};
// Both messages are the built-in's own text, unlike kGetUserReg's shared kind message.
constexpr ShapeStep kSetRate[] = {argumentCount(1, 1, text(msg::kSetRateExpectsOneConst)),
                                  argumentKinds(0, 1, kConstantKind, text(msg::kSetRateExpectsConst))};
// Same layout as kSetRate with its own two messages.
constexpr ShapeStep kSetPrecompClear[] = {argumentCount(1, 1, text(msg::kSetPrecompClearExpectsOneConst)),
                                          argumentKinds(0, 1, kConstantKind, text(msg::kSetPrecompClearExpectsConst))};
// At least two arguments: a const first, then waves from position 1 read with the Rate tail.
constexpr ShapeStep kSetWaveDio[] = {argumentCount(2, kEnd, namedCount(msg::kFunctionExpectsAtLeastArguments, 2)),
                                     argumentKinds(0, 1, kConstantKind, text(msg::kSetWaveDioFirstNotConst)),
                                     playWaves(1, PlayTail::Rate)};
// First argument must be a string; later ones may be strings or consts, which both steps word with
// the kind, name and place of the argument at fault.
constexpr ShapeStep kMessage[] = {
    argumentCount(1, kEnd, named(msg::kFunctionAcceptsOneArgument)),
    argumentKinds(0, 1, kStringKind, wording(msg::kInvalidArgumentType, Wording::KindNamePlace)),
    argumentKinds(1, kEnd, kStringKind | kConstantKind, wording(msg::kInvalidArgumentType, Wording::KindNamePlace))};
// A wave variable only: a string that happens to name a wave is refused.
constexpr ShapeStep kLock[] = {argumentCount(1, 1, text(msg::kLockExpectsOneArgument)),
                               argumentKinds(0, 1, kWaveKind, text(msg::kLockOnlyWaves))};
// Mirrors kLock, with the unlock messages.
constexpr ShapeStep kUnlock[] = {argumentCount(1, 1, text(msg::kUnlockExpectsOneArgument)),
                                 argumentKinds(0, 1, kWaveKind, text(msg::kUnlockOnlyWaves))};
// Up to two arguments, all consts; the kind range ends at kEnd, so it checks however many are
// given, including none.
constexpr ShapeStep kStartQAResult[] = {
    argumentCount(0, 2, namedCount(msg::kFunctionExpectsAtMostArguments, 2)),
    argumentKinds(0, kEnd, kConstantKind, named(msg::kFunctionExpectsConst))};
// Same as kStartQAResult but with at most one argument.
constexpr ShapeStep kStartQAMonitor[] = {
    argumentCount(0, 1, namedCount(msg::kFunctionExpectsAtMostArguments, 1)),
    argumentKinds(0, kEnd, kConstantKind, named(msg::kFunctionExpectsConst))};
// LUNDEA takes one to five arguments, the other kinds zero to four; the two count steps are split
// by mask, and the kind step applies to all.
constexpr ShapeStep kStartQA[] = {
    argumentCount(1, 5, namedCounts(msg::kWaveformFunctionExpectsCountRange, 1, 5), awgmask::kLundea),
    argumentCount(0, 4, namedCounts(msg::kWaveformFunctionExpectsCountRange, 0, 4), kNotLundea),
    argumentKinds(0, kEnd, kConstantKind, named(msg::kFunctionExpectsConst))};
// Only the entry and the second value the Tandem kinds pass on are read.
constexpr ShapeStep kExecuteTableEntry[] = {
    argumentCount(1, kEnd, namedCount(msg::kFunctionExpectsAtLeastArguments, 1)),
    argumentKinds(0, 1, kNumberKind, text(msg::kExecuteTableEntryExpectsOneArgument))};
// A bound known only at run time cannot be checked; a string or wave name
// may read as a number.
constexpr ShapeStep kSetPrngRange[] = {argumentCount(2, 2, text(msg::kSetPrngRangeArguments)),
                                       argumentKinds(0, 2, kNotVarKind, text(msg::kSetPrngRangeArguments))};
// Exactly three arguments, and none may be a var.
constexpr ShapeStep kConfigFreqSweep[] = {
    argumentCount(3, 3, namedCount(msg::kFunctionExpectsArgumentCount, 3)),
    argumentKinds(0, kEnd, kNotVarKind, named(msg::kFunctionExpectsConstConstConst))};
// The step is a number, at compile time or in a register.
constexpr ShapeStep kSetSweepStep[] = {argumentCount(2, 2, namedCount(msg::kFunctionExpectsArgumentCount, 2)),
                                       argumentKinds(0, 1, kNotVarKind, named(msg::kFunctionExpectsConstVar)),
                                       argumentKinds(1, 2, kNumberKind, named(msg::kFunctionExpectsConstVar))};
// Two arguments; any kind but var passes for both.
constexpr ShapeStep kSetOscFreq[] = {argumentCount(2, 2, namedCount(msg::kFunctionExpectsArgumentCount, 2)),
                                     argumentKinds(0, 2, kNotVarKind, named(msg::kFunctionExpectsConstConst))};
// Only a const names a feedback source; MELKD takes no second value.
constexpr ShapeStep kFeedback[] = {
    argumentCount(1, 1, namedCount(msg::kWaveformFunctionArgumentCount, 1), awgmask::kMelkd),
    argumentCount(1, 2, namedCounts(msg::kWaveformFunctionExpectsEitherCount, 1, 2), kNotMelkd),
    argumentKinds(0, 1, kindBit(VarType::eCONST), named(msg::kFunctionExpectsConst))};
// One or two arguments on every kind; only the first is checked, and only a const passes, not any
// constant kind.
constexpr ShapeStep kPlayWaveTandem[] = {
    argumentCount(1, 2, namedCounts(msg::kWaveformFunctionExpectsEitherCount, 1, 2)),
    argumentKinds(0, 1, kindBit(VarType::eCONST), named(msg::kFunctionExpectsConst))};
// At least one argument; every argument is read as a wave list with the Rate tail.
constexpr ShapeStep kPlay[] = {argumentCount(1, kEnd, namedCount(msg::kFunctionExpectsAtLeastArguments, 1)),
                               playWaves(0, PlayTail::Rate)};
// The trigger input comes first, the waves after it.
constexpr ShapeStep kPlayDigTrigger[] = {
    argumentCount(1, kEnd, namedCount(msg::kFunctionExpectsAtLeastArguments, 1)),
    argumentKinds(0, 1, kConstantKind, named(msg::kFunctionExpectsConst)), playWaves(1, PlayTail::Rate)};
// At least three, read as waves with the Indexed tail.
constexpr ShapeStep kPlayIndexed[] = {argumentCount(3, kEnd, namedCount(msg::kFunctionExpectsAtLeastArguments, 3)),
                                      playWaves(0, PlayTail::Indexed)};
// Its message has always asked for two arguments where one is refused.
constexpr ShapeStep kAssignWaveIndex[] = {
    argumentCount(1, kEnd, namedCount(msg::kFunctionExpectsAtLeastArguments, 2)), playWaves(0, PlayTail::WaveIndex)};
// Two count steps together allow one or two arguments; only an optional second argument, the rate,
// must be a const.
constexpr ShapeStep kPlayHold[] = {argumentCount(1, kEnd, namedCount(msg::kFunctionExpectsAtLeastArguments, 1)),
                                   argumentCount(0, 2, namedCount(msg::kFunctionExpectsAtMostArguments, 2)),
                                   argumentKinds(1, 2, kConstantKind, wording(msg::kSampleRateNeedsConst, Wording::NameKind))};
// MELKA plays zeros for a length known while compiling only.
constexpr ShapeStep kPlayZero[] = {argumentCount(1, kEnd, namedCount(msg::kFunctionExpectsAtLeastArguments, 1)),
                                   argumentCount(0, 2, namedCount(msg::kFunctionExpectsAtMostArguments, 2)),
                                   argumentKinds(0, 1, kNotVarKind, named(msg::kNoVarArguments), awgmask::kMelka),
                                   argumentKinds(1, 2, kConstantKind, wording(msg::kSampleRateNeedsConst, Wording::NameKind))};
// Takes whatever it is given: the arguments are neither counted nor read.
constexpr CallShape kAnyArguments{};

// Short names for the result column of the table.
constexpr VarType kVoid = VarType::eVOID;
// A call that yields a value in a register.
constexpr VarType kVar = VarType::eVAR;
// For built-ins listed as giving no value, as against kVoid.
constexpr VarType kNoValue = VarType::eNOTYPE;

}  // namespace

// Every built-in name in one table, in registration order.
//
// handler: the name device errors and the body's messages use; several names
// share one. body: the member that runs. allowed AWG kinds: a mask from
// support/AwgDeviceMasks.hpp; kEveryAwgKind where the built-in makes no
// device check, awgmask::kNone where every kind refuses it. A deprecated name
// lists its replacements. shape: the count and kinds of the arguments, which
// the body may take as checked. result: the kind of value a call yields.
std::span<const BuiltinRegistration> CustomFunctions::registry()
{
    // Function-local static, so the table is built once, on first call, and lives for the rest of
    // the program; the lookups and the span returned below depend on that. Several names share a
    // handler and body (setID, setUserReg), a deprecated row lists the names that replace it, and
    // awgmask::kNone with kAnyArguments, as on prefetchIndexed, leaves every kind refusing the
    // call before its arguments matter.
    static const BuiltinRegistration table[] = {
        // name, handler, body, allowed AWG kinds, replacements, flags, shape, result
        {"setDIO", "setDIO", &CustomFunctions::setDIO, kEveryAwgKind, {}, kClaimsDio, kOneNumber, kVoid},
        {"getDIO", "getDIO", &CustomFunctions::getDIO, kEveryAwgKind, {}, kClaimsDio, kNoArguments, kVar},
        {"getDIOTriggered", "getDIOTriggered", &CustomFunctions::getDIOTriggered, kEveryAwgKind, {}, kClaimsDio, kNoArguments, kVar},
        {"getTandemData", "getTandemData", &CustomFunctions::getTandemData, awgmask::kAllButMelka, {"getFeedback"}, kClaimsTandem, kFeedback, kVar},
        {"getFeedback", "getFeedback", &CustomFunctions::getFeedback, awgmask::kAllButMelka, {}, kClaimsTandem, kFeedback, kVar},
        {"setID", "setID", &CustomFunctions::setID, awgmask::kAllButLundea, {}, kNoFlags, kOneNumber, kNoValue},
        {"setReadoutRegisterAddress", "setID", &CustomFunctions::setID, awgmask::kAllButLundea, {"startQA"}, kNoFlags, kOneNumber, kNoValue},
        {"setSeqIndex", "setID", &CustomFunctions::setID, awgmask::kAllButLundea, {}, kNoFlags, kOneNumber, kNoValue},
        {"assignWaveIndex", "assignWaveIndex", &CustomFunctions::assignWaveIndex, awgmask::kAllButLundea, {}, kNoFlags, kAssignWaveIndex, kVoid},
        {"prefetch", "prefetch", &CustomFunctions::prefetch, awgmask::kVeska, {}, kNoFlags, kPlay, kVoid},
        {"prefetchIndexed", "prefetchIndexed", &CustomFunctions::prefetchIndexed, awgmask::kNone, {}, kFifoRestricted, kAnyArguments, kNoValue},
        {"playWave", "playWave", &CustomFunctions::playWave, awgmask::kAllButLundea, {}, kNoFlags, kPlay, kVoid},
        {"playWaveNow", "playWaveNow", &CustomFunctions::playWaveNow, awgmask::kMelk, {}, kFifoRestricted, kPlay, kVoid},
        {"playWaveIndexed", "playWaveIndexed", &CustomFunctions::playWaveIndexed, awgmask::kMelk, {}, kFifoRestricted, kPlayIndexed, kVoid},
        {"playWaveIndexedNow", "playWaveIndexedNow", &CustomFunctions::playWaveIndexedNow, awgmask::kMelk, {}, kFifoRestricted, kPlayIndexed, kVoid},
        {"playAuxWave", "playAuxWave", &CustomFunctions::playAuxWave, awgmask::kMelk, {}, kNoFlags, kPlay, kVoid},
        {"playAuxWaveIndexed", "playAuxWaveIndexed", &CustomFunctions::playAuxWaveIndexed, awgmask::kMelk, {}, kNoFlags, kPlayIndexed, kVoid},
        {"playDIOWave", "playDIOWave", &CustomFunctions::playDIOWave, awgmask::kMelk, {}, kFifoRestricted | kClaimsDioFirst, kPlay, kVoid},
        {"playWaveDIO", "playWaveDIO", &CustomFunctions::playWaveDIO, awgmask::kTandem, {}, kClaimsDioFirst, kNoArguments, kVoid},
        {"playWaveTandem", "playWaveTandem", &CustomFunctions::playWaveTandem, awgmask::kTandem, {"executeTableEntry"}, kClaimsTandem, kPlayWaveTandem, kVoid},
        {"playWaveDigTrigger", "playWaveDigTrigger", &CustomFunctions::playWaveDigTrigger, awgmask::kVeska, {}, kSingleCoreOnly, kPlayDigTrigger, kVoid},
        {"playZero", "playZero", &CustomFunctions::playZero, awgmask::kAll, {}, kNoFlags, kPlayZero, kVoid},
        {"playHold", "playHold", &CustomFunctions::playHold, awgmask::kTandem, {}, kNoFlags, kPlayHold, kVoid},
        {"wait", "wait", &CustomFunctions::wait, kEveryAwgKind, {}, kNoFlags, kOneNumber, kVoid},
        {"waitWave", "waitWave", &CustomFunctions::waitWave, awgmask::kAllButLundea, {}, kNoFlags, kNoArguments, kVoid},
        {"waitTrigger", "waitTrigger", &CustomFunctions::waitTrigger, awgmask::kMelk, {}, kNoFlags, kTwoConstants, kVoid},
        {"waitAnaTrigger", "waitAnaTrigger", &CustomFunctions::waitAnaTrigger, awgmask::kMelk, {}, kNoFlags, kTwoConstants, kVoid},
        {"waitDigTrigger", "waitDigTrigger", &CustomFunctions::waitDigTrigger, kEveryAwgKind, {}, kNoFlags, kWaitDigTrigger, kVoid},
        {"waitDIOTrigger", "waitDIOTrigger", &CustomFunctions::waitDIOTrigger, kEveryAwgKind, {}, kClaimsDio, kNoArguments, kVoid},
        {"waitTandemTrigger", "waitTandemTrigger", &CustomFunctions::waitTandemTrigger, awgmask::kAllButMelka, {}, kClaimsTandem, kNoArguments, kVoid},
        {"waitCntTrigger", "waitCntTrigger", &CustomFunctions::waitCntTrigger, awgmask::kVeska, {}, kNoFlags, kCountedConstant, kVoid},
        {"waitOscPhaseOfDemod", "waitDemodOscPhase", &CustomFunctions::waitDemodOscPhase, awgmask::kMelka, {"waitDemodOscPhase"}, kNoFlags, kWaitDemodOscPhase, kVoid},
        {"waitDemodOscPhase", "waitDemodOscPhase", &CustomFunctions::waitDemodOscPhase, awgmask::kMelka, {}, kNoFlags, kWaitDemodOscPhase, kVoid},
        {"waitSineOscPhase", "waitSineOscPhase", &CustomFunctions::waitSineOscPhase, awgmask::kTandem, {}, kNoChannelGrouping, kWaitSineOscPhase, kVoid},
        {"waitTimestamp", "waitTimestamp", &CustomFunctions::waitTimestamp, awgmask::kVeska, {}, kNoFlags, kAnyArguments, kNoValue},
        {"resetOscPhase", "resetOscPhase", &CustomFunctions::resetOscPhase, awgmask::kAllButMelka, {}, kNoFlags, kResetOscPhase, kNoValue},
        {"setSinePhase", "setSinePhase", &CustomFunctions::setSinePhase, awgmask::kTandem, {}, kNoFlags, kSinePhase, kVoid},
        {"incrementSinePhase", "incrementSinePhase", &CustomFunctions::incrementSinePhase, awgmask::kTandem, {}, kNoFlags, kSinePhase, kVoid},
        {"waitDemodSample", "waitDemodSample", &CustomFunctions::waitDemodSample, awgmask::kMelka, {}, kNoFlags, kOneConstant, kVoid},
        {"waitPlayQueueEmpty", "waitPlayQueueEmpty", &CustomFunctions::waitPlayQueueEmpty, awgmask::kVeska, {}, kNoFlags, kNoArguments, kVoid},
        {"setTrigger", "setTrigger", &CustomFunctions::setTrigger, kEveryAwgKind, {}, kNoFlags, kSetTrigger, kVoid},
        {"getTrigger", "getTrigger", &CustomFunctions::getTrigger, kEveryAwgKind, {"getDigTrigger", "getAnaTrigger"}, kNoFlags, kOneConstant, kVar},
        {"getAnaTrigger", "getAnaTrigger", &CustomFunctions::getAnaTrigger, awgmask::kMelk, {}, kNoFlags, kOneConstant, kVar},
        {"getDigTrigger", "getDigTrigger", &CustomFunctions::getDigTrigger, kEveryAwgKind, {}, kNoFlags, kOneConstant, kVar},
        {"setInt", "setInt", &CustomFunctions::setInt, awgmask::kMelk | awgmask::kVeska, {}, kNoFlags, kSetInt, kNoValue},
        {"setDouble", "setDouble", &CustomFunctions::setDouble, awgmask::kMelk | awgmask::kVeska, {}, kNoFlags, kSetDouble, kNoValue},
        {"randomSeed", "randomSeed", &CustomFunctions::randomSeed, awgmask::kAllButLundea, {}, kNoFlags, kRandomSeed, kNoValue},
        {"generate", "generate", &CustomFunctions::generate, kEveryAwgKind, {}, kWaitsForValues, kGenerate, VarType::eWAVE},
        {"setUser", "setUserReg", &CustomFunctions::setUserReg, awgmask::kAll, {"setUserReg"}, kNoFlags, kSetUserReg, kVoid},
        {"getUser", "getUserReg", &CustomFunctions::getUserReg, awgmask::kAll, {"getUserReg"}, kNoFlags, kGetUserReg, kVar},
        {"setUserReg", "setUserReg", &CustomFunctions::setUserReg, awgmask::kAll, {}, kNoFlags, kSetUserReg, kVoid},
        {"getUserReg", "getUserReg", &CustomFunctions::getUserReg, awgmask::kAll, {}, kNoFlags, kGetUserReg, kVar},
        {"getSweeperLength", "getSweeperLength", &CustomFunctions::getSweeperLength, awgmask::kMelk, {}, kNoFlags, kGetSweeperLength, kVar},
        {"setRate", "setRate", &CustomFunctions::setRate, awgmask::kMelk, {}, kNoFlags, kSetRate, kNoValue},
        {"setPrecompClear", "setPrecompClear", &CustomFunctions::setPrecompClear, awgmask::kVeska, {}, kNoFlags, kSetPrecompClear, kNoValue},
        {"setWaveDIO", "setWaveDIO", &CustomFunctions::setWaveDIO, awgmask::kVeska, {}, kClaimsDioFirst, kSetWaveDio, kVoid},
        {"now", "now", &CustomFunctions::now, awgmask::kMelk, {}, kNoFlags, kNoArguments, kNoValue},
        {"at", "at", &CustomFunctions::at, awgmask::kMelk, {}, kNoFlags, kOneNumber, kNoValue},
        {"error", "error", &CustomFunctions::error, kEveryAwgKind, {}, kNoFlags, kMessage, kNoValue},
        {"info", "info", &CustomFunctions::info, kEveryAwgKind, {}, kNoFlags, kMessage, kNoValue},
        {"lock", "lock", &CustomFunctions::lock, awgmask::kMelk, {}, kNoFlags, kLock, kNoValue},
        {"unlock", "unlock", &CustomFunctions::unlock, awgmask::kMelk, {}, kNoFlags, kUnlock, kNoValue},
        {"sync", "sync", &CustomFunctions::sync, awgmask::kAllButLundea, {}, kNoFlags, kNoArguments, kVoid},
        {"getCnt", "getCnt", &CustomFunctions::getCnt, awgmask::kVeska, {}, kNoFlags, kCountedConstant, kVar},
        {"waitQAResultTrigger", "waitQAResultTrigger", &CustomFunctions::waitQAResultTrigger, awgmask::kMelkd, {}, kNoFlags, kNoArguments, kVoid},
        {"getQAResult", "getQAResult", &CustomFunctions::getQAResult, awgmask::kMelkd, {}, kNoFlags, kNoArguments, kVar},
        {"startQAResult", "startQAResult", &CustomFunctions::startQAResult, awgmask::kMelkd, {"startQA"}, kNoFlags, kStartQAResult, kNoValue},
        {"startQAMonitor", "startQAMonitor", &CustomFunctions::startQAMonitor, awgmask::kMelkd, {"startQA"}, kNoFlags, kStartQAMonitor, kNoValue},
        {"executeTableEntry", "executeTableEntry", &CustomFunctions::executeTableEntry, awgmask::kTandem, {}, kNoFlags, kExecuteTableEntry, kVoid},
        {"setPRNGSeed", "setPRNGSeed", &CustomFunctions::setPRNGSeed, awgmask::kTandem, {}, kNoFlags, kOneNumber, kVoid},
        {"getPRNGValue", "getPRNGValue", &CustomFunctions::getPRNGValue, awgmask::kTandem, {}, kNoFlags, kNoArguments, kVar},
        {"setPRNGRange", "setPRNGRange", &CustomFunctions::setPRNGRange, awgmask::kTandem, {}, kNoFlags, kSetPrngRange, kVoid},
        {"startQA", "startQA", &CustomFunctions::startQA, awgmask::kMelkd | awgmask::kLundea, {}, kNoFlags, kStartQA, kVoid},
        {"resetRTLoggerTimestamp", "resetRTLoggerTimestamp", &CustomFunctions::resetRTLoggerTimestamp, awgmask::kTandem | awgmask::kMelkd, {}, kNoFlags, kNoArguments, kVoid},
        {"configFreqSweep", "configFreqSweep", &CustomFunctions::configFreqSweep, awgmask::kLunde, {}, kNoFlags, kConfigFreqSweep, kVoid},
        {"setSweepStep", "setSweepStep", &CustomFunctions::setSweepStep, awgmask::kLunde, {}, kNoFlags, kSetSweepStep, kVar},
        {"setOscFreq", "setOscFreq", &CustomFunctions::setOscFreq, awgmask::kLunde, {}, kNoFlags, kSetOscFreq, kVoid},
    };
    // The array converts to a span over static storage, so the span stays valid after return.
    return table;
}

// Gives the table row for a name, or nullptr when no row has that name.
const BuiltinRegistration* CustomFunctions::findBuiltin(std::string_view name)
{
    // Index built from registry() once, on the first lookup, and kept for every later call; C++
    // static initialisation makes that first build happen once even with concurrent callers.
    static const NeverDestroyed<NameIndex<const BuiltinRegistration*>> index{indexRowsByName(registry())};
    // nullptr is the fallback handed over for a name not in the table, so callers must test the
    // result before use.
    return index->valueOr(name, nullptr);
}

}  // namespace velora
