// The planned graph as text, one line per node, for debugging.

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "image/WaveformIR.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "wavetable/WavetableIR.hpp"

#include <deque>
#include <iomanip>
#include <ostream>

namespace velora {

namespace {
// Decimal whatever the stream's base: the value's 32 bits, unsigned.
std::string dec(int64_t value)
{
    // to_string ignores the stream's base, and the cast keeps 32 bits, so -1 prints as 4294967295.
    return std::to_string(static_cast<uint32_t>(value));
}

std::string waveName(const Node& node)
{
    return node.getWave().value_or("");
}
}  // namespace

// Walks every node reachable through next, loop and branches. Each load's share is added, and the
// share of each play with a nonzero playMode is subtracted. A share is the wave's bytes, or
// channels × length when there is a length, divided by the segment count: 0x3000 bytes in 3
// segments give 0x1000. With no wave or zero segments the share is 0, which also keeps the
// division defined.
uint32_t PrefetchPlanner::getMemoryDemand(const NodePtr& node) const
{
    // Loads add their wave's part, plays that free it subtract it; unsigned
    // with wrap-around, as the planner compares it against free bytes.
    auto part = [this](const NodePtr& n) -> uint32_t {
        const auto wave = wavetable->getWaveform(n->getWave());
        const int32_t segments = existingInfo(n).segmentCount;
        if (!wave || segments == 0) {
            return 0;
        }
        if (n->length != 0) {
            return static_cast<uint32_t>(int64_t{wave->getChannels()} * n->length / segments);
        }
        return static_cast<uint32_t>(int64_t{wave->getByteSize()} / segments);
    };

    uint32_t demand = 0;
    std::deque<NodePtr> stack{node};
    while (!stack.empty()) {
        // Nodes are taken from the back, so the deque works as a stack, and the visiting order
        // does not change the wrapping sum. Null links are pushed and skipped here.
        NodePtr n = std::move(stack.back());
        stack.pop_back();
        if (!n) {
            continue;
        }
        if (n->getWave()) {
            if (n->type == eLOAD) {
                demand += part(n);
            } else if (n->type == ePLAY && existingInfo(n).playMode != 0) {
                demand -= part(n);
            }
        }
        stack.push_back(n->next);
        stack.push_back(n->loop);
        stack.insert(stack.end(), n->branches.begin(), n->branches.end());
    }
    return demand;
}

// Prints from root when node is null, and nothing when both are null. The guard's destructor also
// restores the flags when printChain throws.
void PrefetchPlanner::printTree(const NodePtr& node, int32_t indent, std::ostream& out) const
{
    const NodePtr start = node ? node : root;
    if (!start) {
        return;
    }
    // The lines print their numbers in hexadecimal; the caller's stream gets
    // its own base back afterwards.
    struct RestoreFlags {
        std::ostream& stream;
        std::ios_base::fmtflags flags;
        ~RestoreFlags() { stream.flags(flags); }
    } restore{out, out.flags()};
    printChain(start, indent, out);
}

// A load or play line shows the wave address register when devicePropsFlag is set, else the cache
// position register.
int32_t PrefetchPlanner::printedRegister(const NodeInfo& info) const
{
    return (config->devicePropsFlag ? info.waveAddressReg : info.cachePositionReg).number();
}

// Prints one line per node along the next chain. Each line starts with the suppress value
// right-aligned in eight characters inside brackets, then indent spaces. Branch and loop bodies
// print two columns deeper. Later branches pad 10 + indent spaces, the 1 + 8 + 1 bracketed prefix
// plus the indent. A type printOtherLine does not know ends the whole chain.
void PrefetchPlanner::printChain(const NodePtr& first, int32_t indent, std::ostream& out) const
{
    for (NodePtr n = first; n; n = n->next) {
        // From here on, integers written with << come out in hexadecimal, while values passed
        // through dec() stay decimal.
        out << "[" << std::hex << std::setw(8) << dec(n->config.suppress) << "]" << std::setw(indent) << "";
        switch (n->type) {
        case eLOAD:
            printLoadLine(n, out);
            break;
        case ePLAY:
        case eTABLE:
            printPlayLine(n, out);
            break;
        case eBRANCH:
            for (std::size_t i = 0; i < n->branches.size(); ++i) {
                if (!n->branches[i]) {
                    continue;
                }
                if (i != 0) {
                    out << std::setw(10 + indent) << "";
                }
                out << "branch\n";
                printChain(n->branches[i], indent + 2, out);
            }
            break;
        case eLOOP:
            if (n->loop) {
                out << "loop\n";
                printChain(n->loop, indent + 2, out);
            }
            break;
        default:
            if (!printOtherLine(n, out)) {
                return;
            }
        }
    }
}

// Shows the cache position only when a region was given, and lists the asm ids of plays still
// alive, skipping expired ones. The line ends with the memory demand of everything reachable from
// this load and its free cache, both in decimal.
void PrefetchPlanner::printLoadLine(const NodePtr& n, std::ostream& out) const
{
    if (!n->getWave()) {
        out << "load asmID " << n->asmId << "\n";
        return;
    }
    const NodeInfo& info = existingInfo(n);
    out << "load " << waveName(*n) << " (" << info.segmentCount << ")";
    if (info.cacheRegion) {
        out << " @ " << dec(info.cacheRegion->position);
    }
    out << " with R" << printedRegister(info) << " asmID " << n->asmId;
    if (!n->play.empty()) {
        out << " pointing to asmID ";
        for (const auto& weakPlay : n->play) {
            if (const auto play = weakPlay.lock()) {
                out << play->asmId << " ";
            }
        }
    }
    out << "(" << dec(getMemoryDemand(n)) << "," << dec(info.freeCache) << ")\n";
}

// Shows up to two positions, the node's own region first and then its load's region. Table lines
// always show the cache position register, and play lines show the one printedRegister picks.
void PrefetchPlanner::printPlayLine(const NodePtr& n, std::ostream& out) const
{
    const bool table = n->type == eTABLE;
    if (!n->getWave()) {
        out << (table ? "table\n" : "play\n");
        return;
    }
    const NodeInfo& info = existingInfo(n);
    out << (table ? "table " : "play ") << waveName(*n) << " (" << info.segmentCount << ")";
    if (info.cacheRegion) {
        out << " @ " << dec(info.cacheRegion->position);
    }
    if (const auto load = n->loadNode.lock()) {
        const NodeInfo* loadInfo = nodeInfo.find(load.get());
        if (loadInfo && loadInfo->cacheRegion) {
            out << " @ " << dec(loadInfo->cacheRegion->position);
        }
        out << " (load-asmID " << load->asmId << ")";
    }
    out << " with R" << (table ? info.cachePositionReg.number() : printedRegister(info)) << " asmID " << n->asmId
        << " rate " << n->config.rate << " globalRate " << n->globalRate << " precompFlags "
        << dec(n->config.precompFlags) << "\n";
}

// Returns false for a node type it has no line for, which makes printChain stop.
bool PrefetchPlanner::printOtherLine(const NodePtr& n, std::ostream& out) const
{
    switch (n->type) {
    case eSETVAR:
        out << "setvar " << " R" << n->indexOffsetReg.number() << " asmID " << n->asmId << "\n";
        return true;
    case eRATE:
        out << "rate " << n->globalRate << "\n";
        return true;
    case eLOCK:
        out << "lock " << waveName(*n) << "\n";
        return true;
    case eUNLOCK:
        out << "unlock " << waveName(*n) << "\n";
        return true;
    case eSYNC_BRENLO:
        out << "sync_brenlo\n";
        return true;
    case eDUMMYPLAY:
        out << "dummyPlay asmID " << n->asmId << "\n";
        return true;
    case eSETPRECOMP:
        out << "setPrecomp " << dec(n->config.precompFlags) << "\n";
        return true;
    case eSYNC_DASTRO:
        out << "sync_dastro asmID " << n->asmId << "\n";
        return true;
    case ePLAINLOAD:
        if (n->getWave()) {
            const NodeInfo& info = existingInfo(n);
            out << "plainload " << waveName(*n) << " (" << info.segmentCount << ")"
                << " with R" << printedRegister(info) << " asmID " << n->asmId << "\n";
        } else {
            out << "plainload asmID " << n->asmId << "\n";
        }
        return true;
    case eAWG_READY:
        out << "awg_ready asmID " << n->asmId << "\n";
        return true;
    default:
        return false;
    }
}

}  // namespace velora
