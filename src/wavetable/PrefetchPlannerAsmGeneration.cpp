// Instruction generation: the instructions each node of the planned graph
// stands for, placed in front of the node's placeholder entry.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "asm/SequencerAddresses.hpp"
#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/CancelCallback.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "wavetable/PlannerAsmHelpers.hpp"
#include "wavetable/WavetableIR.hpp"

#include <algorithm>

namespace velora {

namespace {
// Play words from this value on do not fit the cwvf immediate.
constexpr uint32_t kLargestImmediatePlayWord = 0xFFFFFF;
constexpr uint32_t kLongestPrefetch = 0xFFFFF;

// The play word in force before the program's first play, when the plays do
// not share one configuration: no channels, the global rate, everything
// suppressed.
uint32_t startPlayWord()
{
    PlayConfig start;
    start.channelMask = 0;
    start.rate = -1;
    start.suppress = 0x3fff;
    return start.toWord(-1);
}
}  // namespace

std::vector<Asm> PrefetchPlanner::generateAsmList(std::vector<Asm> program)
{
    ProgramInsertions edits(std::move(program));
    emitRootAsm(edits, root);
    return std::move(edits).build();
}

void PrefetchPlanner::emitRootAsm(ProgramInsertions& program, const NodePtr& first)
{
    if (!first) {
        return;
    }
    if (first == root && !commonConfigValid) {
        program.insertBeforeFirstNonComment(asmCommands->CWVF(startPlayWord()));
    }
    const std::shared_ptr<CancelCallback> hook = cancel.lock();
    // Generation edits no link, so the walk follows the links in place
    // rather than taking a counted copy of each node's pointer.
    for (const NodePtr* link = &first; *link; link = &(*link)->next) {
        emitNodeAsm(program, *link);
        if (hook && hook->poll()) {
            return;
        }
    }
}

void PrefetchPlanner::emitNodeAsm(ProgramInsertions& program, const NodePtr& node)
{
    const std::optional<std::size_t> placeholder = program.find(node->asmId);
    if (!placeholder) {
        throw VLAWGCompilerException(ErrorMessages::text(msg::kInvalidIdentifierPlacingPlay));
    }
    asmCommands->setCurrentLine(program.at(*placeholder).line);

    std::vector<Asm> entries;
    switch (node->type) {
    case eLOAD:
        entries = loadSequence(node);
        break;
    case ePLAY:
        entries = playSequence(node);
        break;
    case eTABLE:
        entries = tableSequence(node);
        break;
    case ePLAINLOAD:
        entries = plainLoadSequence(node);
        break;
    case eBRANCH:
        for (const auto& entry : node->branches) {
            emitRootAsm(program, entry);
        }
        break;
    case eLOOP:
        emitRootAsm(program, node->loop);
        break;
    case eSYNC_BRENLO:
        if (config->channelGrouping > 1) {
            const AsmRegister a = freshPlannerRegister();
            const AsmRegister b = freshPlannerRegister();
            entries = asmCommands->userRegisterHandshake(b, a, config->deviceIndex == 0);
        }
        break;
    case eSYNC_DASTRO:
        if (config->channelGrouping > 1 && isKindInMask(config->deviceType, awgmask::kVeska)) {
            entries.push_back(asmCommands->syncViaUserRegister());
        }
        break;
    case eAWG_READY:
        entries.push_back(asmCommands->ST(kR0, seqaddr::kAwgReady));
        break;
    default:
        // setvar, rate, lock, unlock, dummyplay and setprecomp only steer
        // the planning; they stand for no instructions of their own.
        break;
    }
    if (!entries.empty()) {
        program.insertBefore(*placeholder, std::move(entries));
    }
}

void PrefetchPlanner::appendPlayWord(std::vector<Asm>& entries, const PlayConfig& playConfig, int32_t globalRate)
{
    recordedConfigs.push_back(playConfig);
    const uint32_t word = playConfig.toWord(globalRate);
    if (word <= kLargestImmediatePlayWord) {
        entries.push_back(asmCommands->CWVF(word));
        return;
    }
    const AsmRegister r = freshPlannerRegister();
    appendEntries(entries, asmCommands->ADDI(r, kR0, AsmValue(word)));
    entries.push_back(asmCommands->CWVFR(r));
}

void PrefetchPlanner::appendIndexOffset(std::vector<Asm>& entries, const Node& node, AsmRegister t)
{
    // The offset counts samples; one doubling per channel makes it bytes.
    appendEntries(entries, asmCommands->ADDI(t, node.indexOffsetReg, 0));
    const std::shared_ptr<WaveformIR> wave = waveOf(node);
    const unsigned channels = wave ? wave->getChannels() : 1;
    for (unsigned k = 0; k < channels; ++k) {
        entries.push_back(asmCommands->SSL(t));
    }
}

std::shared_ptr<WaveformIR> PrefetchPlanner::waveOf(const Node& node) const
{
    const auto name = node.getWave();
    return name ? wavetable->getWaveform(name) : nullptr;
}

uint32_t PrefetchPlanner::limitPrefetchLength(uint32_t bytes) const
{
    if (!config->devicePropsFlag) {
        return std::min(bytes, kLongestPrefetch);
    }
    const uint32_t page = deviceConstants->pageSize;
    if (config->fifoPlayMode) {
        const uint32_t longest = std::min(page * deviceConstants->maxFifoLoadPages, kLongestPrefetch);
        const uint32_t limited = std::min(bytes, longest);
        return page == 0 ? limited : (limited + page - 1) / page * page;
    }
    return std::min(bytes, std::min(page * deviceConstants->maxLoadPages, kLongestPrefetch));
}

}  // namespace velora
