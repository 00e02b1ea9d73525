/*
 * Compiles the setInt and setDouble built-ins into sequencer instructions. writeNode strips an
 * optional "/<device>/" prefix, and returns an empty result when the path is for another device of
 * the group. Otherwise it resolves the path through the shared InstrumentNodes, checks that this
 * sequencer owns the node and records the use. It then turns the value into a register or constant
 * words and emits one of two writes. Entries without a value get a soft write through the trap
 * mailbox; the others get a direct write to the node's registers. Each write takes a fresh
 * register from Resources. The free functions at the end emit wait cycles and register-pair stores
 * and choose the sample rate of frequency conversions.
 */
#include "builtins/NodeWriter.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/SequencerAddresses.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "builtins/CustomFunctionsException.hpp"
#include "builtins/InstrumentNodes.hpp"
#include "builtins/NodePathPatterns.hpp"
#include "builtins/NodeValueConversions.hpp"
#include "frontend/Resources.hpp"
#include "frontend/StaticResources.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/PhaseConversion.hpp"

#include <optional>
#include <stdexcept>
#include <utility>

namespace velora {

namespace {

using builtins::isConstant;

// The value (argument 1) and the third operand (argument 2) of a write.
constexpr std::int64_t kValuePosition = 1;
constexpr std::int64_t kThirdPosition = 2;

// A constant as a 32-bit integer, refused at its argument when it lies
// beyond 32 bits.
std::int32_t fittedInt(const Value& x, std::int64_t position)
{
    // convertedInt gives nothing for a constant beyond 32 bits; the message then reports the value
    // and the width 32 at the given argument.
    if (const auto integer = convertedInt(x)) {
        return *integer;
    }
    throw CustomFunctionsValueException(ErrorMessages::format(msg::kValueOutOfRange, x.toDouble(), 32), position);
}

EvalResultValue constantOne()
{
    return {VarType::eCONST, ValueKind::eNONE, Value(1.0), AsmRegister(-1)};
}

void append(std::vector<Asm>& code, std::vector<Asm> entries)
{
    code.insert(code.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

}  // namespace

// What a write stores for its value: a var's register, or a constant's words.
struct NodeWriter::ValueWords {
    std::int32_t typeCode = 0;
    std::optional<AsmRegister> source;
    // A var written to a 64-bit integer node: its high word is zero.
    bool zeroHigh = false;
    std::vector<std::int32_t> words;
};

NodeWriter::NodeWriter(NodeWriteSettings settings, InstrumentNodes& nodes, AsmCommands& asmCommands,
                       Reporter warning, SampleRate sampleRate, SyncAppender appendSync)
    : settings_(settings),
      nodes_(nodes),
      asm_(asmCommands),
      warning_(std::move(warning)),
      sampleRate_(std::move(sampleRate)),
      appendSync_(std::move(appendSync))
{
}

EvalResultsHandle NodeWriter::setInt(const std::vector<EvalResultValue>& arguments,
                                     const std::shared_ptr<Resources>& scope)
{
    // arguments must hold at least two entries; setInt always passes 1 as third operand and
    // ignores any further argument.
    return writeNode(arguments[0], arguments[1], constantOne(), scope);
}

EvalResultsHandle NodeWriter::setDouble(const std::vector<EvalResultValue>& arguments,
                                        const std::shared_ptr<Resources>& scope)
{
    const EvalResultValue third = arguments.size() == 3 ? arguments[2] : constantOne();
    return writeNode(arguments[0], arguments[1], third, scope);
}

EvalResultsHandle NodeWriter::writeNode(const EvalResultValue& path, const EvalResultValue& value,
                                        const EvalResultValue& third,
                                        const std::shared_ptr<Resources>& scope)
{
    auto result = makeEvalResults();
    const std::string given = path.value.toString();
    std::string nodePath = given;
    // With deviceIndex 1, "/1/awgs/0/enable" is written as "awgs/0/enable", while
    // "/0/awgs/0/enable" yields an empty result with no code and no recorded use.
    if (const auto prefixed = matchDevicePrefix(given)) {
        if (static_cast<std::int64_t>(parsePathNumber(prefixed->device)) != settings_.deviceIndex) {
            return result;  // addressed to another device of the group
        }
        nodePath = std::string(prefixed->rest);
    }
    // The map lookup comes first, so an unknown path fails there before ownership is checked;
    // ownership messages quote nodePath, the value messages the given text with any prefix.
    const NodeMapEntry entry = nodes_.getNodeMapEntry(nodePath);
    checkOwnership(nodePath);
    const bool soft = !entry.value.has_value();
    // Recording the use must come before softWrite, which asks usedNodePosition for the slot of a
    // virtual-address entry.
    nodes_.addUsedNode(entry, soft ? NodeAccessMode::eSOFT : NodeAccessMode::eDIRECT);
    const AsmRegister r(Resources::newRegister());
    const ValueWords words = valueWords(entry, value, soft, given);
    result->addAsmList(soft ? softWrite(entry, words, third, r, given) : directWrite(entry, words, r));
    // Only soft writes get the sync, and only when the channel grouping is above 1.
    if (soft && settings_.channelGrouping > 1) {
        appendSync_(result, scope);
    }
    return result;
}

void NodeWriter::checkOwnership(const std::string& path) const
{
    // Maps an AWG core number to its sequencer: with grouping 2, cores 2 and 3 belong to sequencer
    // 1; grouping 1 or any other value leaves the core as it is.
    const auto sequencerOf = [this](std::uint32_t core) -> std::int64_t {
        switch (settings_.channelGrouping) {
        case 2: return core / 2;
        case 4: return core / 4;
        default: return core;
        }
    };
    const auto refuse = [&] {
        const std::int32_t sequencer = settings_.channelGrouping * settings_.awgIndex + settings_.deviceIndex;
        throw CustomFunctionsValueException(ErrorMessages::format(msg::kSequencerCannotDrive, sequencer, path), 0);
    };
    if (const auto awg = matchNumberedNode(path, "awgs")) {
        if (sequencerOf(parsePathNumber(*awg)) != settings_.awgIndex) {
            refuse();
        }
    }
    // Two sine generators per AWG core.
    if (const auto sine = matchNumberedNode(path, "sines")) {
        // Sine 5 sits on core 2, which with grouping 2 is sequencer 1, so only awgIndex 1 may
        // write it.
        if (sequencerOf(parsePathNumber(*sine) / 2) != settings_.awgIndex) {
            refuse();
        }
    }
    // Writing a sine's oscselect also needs the PARO option, whichever sequencer owns it.
    if (isSineOscSelect(path) && !nodes_.hasOption("PARO")) {
        throw CustomFunctionsValueException(ErrorMessages::format(msg::kNodeRequiresParo, path), 0);
    }
}

NodeWriter::ValueWords NodeWriter::valueWords(const NodeMapEntry& entry, const EvalResultValue& value, bool soft,
                                              const std::string& given) const
{
    return isConstant(value) ? constantWords(entry, value.value, soft, given) : varWords(entry, value, soft, given);
}

NodeWriter::ValueWords NodeWriter::varWords(const NodeMapEntry& entry, const EvalResultValue& value, bool soft,
                                            const std::string& given)
{
    ValueWords w;
    w.source = value.reg;
    switch (entry.kind) {
    // Integer vars return before the soft-only check, so they may also be written directly; a
    // 64-bit node receives the register as its low word and zero as its high word.
    case eNODE_INT32: w.typeCode = 1; return w;
    case eNODE_INT64: w.typeCode = 2; w.zeroHigh = true; return w;
    case eNODE_FLOAT32: w.typeCode = 12; break;
    case eNODE_FLOAT64: w.typeCode = 13; break;
    // Frequency and phase need compile-time conversions (phase increment, degrees), so a var is
    // refused, reported at argument 0.
    case eNODE_FREQUENCY:
        throw CustomFunctionsException(ErrorMessages::format(msg::kFrequencyNodeNeedsConst, given), ArgumentSet::of(0));
    case eNODE_PHASE:
        throw CustomFunctionsException(ErrorMessages::format(msg::kPhaseNodeNeedsConst, given), ArgumentSet::of(0));
    default: throw std::logic_error("node entry of unknown kind " + std::to_string(entry.kind));
    }
    // Only a soft write has a type code to say that the word is an integer to
    // be converted; a direct write would store it as the real's bits.
    if (!soft) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kNodeOnlySetDouble, given), ArgumentSet::of(0));
    }
    return w;
}

NodeWriter::ValueWords NodeWriter::constantWords(const NodeMapEntry& entry, const Value& x, bool soft,
                                                 const std::string& given) const
{
    const auto oneWord = [](std::int32_t code, std::int32_t word) { return ValueWords{code, {}, false, {word}}; };
    const auto twoWords = [](std::int32_t code, NodeWords words) {
        return ValueWords{code, {}, false, {words.low, words.high}};
    };
    const double real = x.toDouble();
    switch (entry.kind) {
    case eNODE_INT32: {
        const std::int32_t integer = fittedInt(x, kValuePosition);
        // An inexact constant still compiles: a warning is given, and fittedInt's result is
        // stored.
        if (static_cast<double>(integer) != real) {
            warnPrecision(given, "integer");
        }
        return oneWord(1, integer);
    }
    case eNODE_INT64:
        // The soft range is narrower: a soft write of 3e9 to a 64-bit node warns "long", yet still
        // stores 3000000000 as two words with high word 0.
        if (!(soft ? fitsSoftLong(real) : fitsLong(real))) {
            warnPrecision(given, "long");
        }
        return twoWords(2, splitWords(saturatingInt64(real)));
    case eNODE_FLOAT32: return oneWord(3, singlePrecisionBits(real));
    case eNODE_FLOAT64: return twoWords(4, doublePrecisionWords(real));
    // Frequency becomes a 64-bit phase increment at the rate the callback returns now, sent with
    // the integer code 2.
    case eNODE_FREQUENCY: return twoWords(2, splitWords(frequencyToPhaseIncrement(real, sampleRate_())));
    case eNODE_PHASE: return oneWord(3, degreesToPhase(saturatingFloat(real)));
    default: throw std::logic_error("node entry of unknown kind " + std::to_string(entry.kind));
    }
}

std::vector<Asm> NodeWriter::softWrite(const NodeMapEntry& entry, const ValueWords& words,
                                       const EvalResultValue& third, AsmRegister r, const std::string& given) const
{
    const auto* direct = dynamic_cast<const DirectAddrNodeMapData*>(entry.data.get());
    // A direct-address entry is named by its address, a virtual one by its position in the
    // used-node list.
    const std::int32_t nodeAddress = direct != nullptr ? static_cast<std::int32_t>(direct->directAddress)
                                                       : nodes_.usedNodePosition(entry);
    std::vector<Asm> code;
    append(code, asm_.ADDI(r, kR0, words.typeCode));
    code.push_back(asm_.SUSER(r, seqaddr::kSoftTypeCode));
    append(code, asm_.ADDI(r, kR0, nodeAddress));
    code.push_back(asm_.SUSER(r, seqaddr::kSoftNode));
    storeWords(code, words, r, seqaddr::kSoftLow, seqaddr::kSoftHigh);
    // Kinds ordered up to eNODE_FLOAT64 take a third operand; the others skip it.
    if (entry.kind <= eNODE_FLOAT64) {
        const double t = third.value.toDouble();
        // Refused at argument 2 when fittedInt rejects it; when the integer differs from the
        // value, a warning follows. Either way the unrounded value is stored as float bits, so 1
        // gives 0x3F800000.
        if (static_cast<double>(fittedInt(third.value, kThirdPosition)) != t) {
            warnPrecision(given, "integer");
        }
        append(code, asm_.ADDI(r, kR0, singlePrecisionBits(t)));
        code.push_back(asm_.SUSER(r, seqaddr::kSoftThirdOperand));
    }
    // VESKA gets a load and a store back of its read-back register before the trap, through a
    // second fresh register.
    if (isKindInMask(settings_.deviceType, awgmask::kVeska)) {
        const AsmRegister r2(Resources::newRegister());
        code.push_back(asm_.LUSER(r2, seqaddr::kVeskaReadBack));
        code.push_back(asm_.SUSER(r2, seqaddr::kVeskaReadBack));
    }
    code.push_back(asm_.TRAP());
    return code;
}

std::vector<Asm> NodeWriter::directWrite(const NodeMapEntry& entry, const ValueWords& words, AsmRegister r) const
{
    std::vector<Asm> code;
    storeWords(code, words, r, seqaddr::kDirectLow, seqaddr::kDirectHigh);
    // The entry's value, or 0 if absent, is stored after the words: to the wide target for
    // two-word entries, to the narrow one otherwise.
    append(code, asm_.ADDI(r, kR0, entry.valueOrZero()));
    const std::uint32_t target = entry.sizeInWords() == 2 ? seqaddr::kDirectWideTarget : seqaddr::kDirectNarrowTarget;
    code.push_back(asm_.SUSER(r, target));
    return code;
}

void NodeWriter::storeWords(std::vector<Asm>& code, const ValueWords& words, AsmRegister r,
                            std::uint32_t lowAddress, std::uint32_t highAddress) const
{
    // A var stores its own register without a load; a constant reuses r for each word, low word
    // first.
    if (words.source) {
        code.push_back(asm_.SUSER(*words.source, lowAddress));
        if (words.zeroHigh) {
            code.push_back(asm_.SUSER(kR0, highAddress));
        }
        return;
    }
    for (std::size_t i = 0; i < words.words.size(); ++i) {
        append(code, asm_.ADDI(r, kR0, words.words[i]));
        code.push_back(asm_.SUSER(r, i == 0 ? lowAddress : highAddress));
    }
}

void NodeWriter::warnPrecision(const std::string& given, const char* wanted) const
{
    if (warning_) {
        warning_(ErrorMessages::format(msg::kNodePrecisionLost, given, wanted));
    }
}

double nodeSampleRate(const std::shared_ptr<StaticResources>& staticResources, const DeviceConstants& constants)
{
    // A null static scope, or one without DEVICE_SAMPLE_RATE, falls back to the device constant.
    if (staticResources && staticResources->exists("DEVICE_SAMPLE_RATE")) {
        return staticResources->getConst("DEVICE_SAMPLE_RATE", true).value.toDouble();
    }
    return constants.sampleRate;
}

EvalResultsHandle appendWaitCycles(AsmCommands& asmCommands, std::int32_t n,
                                   EvalResultsHandle result)
{
    const AsmRegister r(Resources::newRegister());
    result->addAsmList(asmCommands.ADDI(r, kR0, n));
    result->addAsm(asmCommands.SUSER(r, seqaddr::kWaitCycles));
    return result;
}

EvalResultsHandle storeRegisterPair(AsmCommands& asmCommands, std::int64_t value,
                                    std::uint32_t lowAddress, std::uint32_t highAddress,
                                    EvalResultsHandle result)
{
    const AsmRegister r(Resources::newRegister());
    const NodeWords words = splitWords(value);
    result->addAsmList(asmCommands.ADDI(r, kR0, words.low));
    result->addAsm(asmCommands.SUSER(r, lowAddress));
    result->addAsmList(asmCommands.ADDI(r, kR0, words.high));
    result->addAsm(asmCommands.SUSER(r, highAddress));
    return result;
}

}  // namespace velora
