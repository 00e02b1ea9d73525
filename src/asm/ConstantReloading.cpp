// The register stage's fallback: when the registers do not fit, constants that
// are loaded long before a use are loaded again right before that use, which
// shortens their live ranges.
#include "asm/AsmCommandWords.hpp"
#include "asm/AsmOptimizer.hpp"
#include "asm/RegisterRoles.hpp"
#include "frontend/Resources.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace velora {

namespace {

// A use this close after the constant's load (in instructions) keeps the load.
constexpr int64_t kNearUse = 10;

// Counts instructions between two positions while loads are being inserted
// and removed (a Fenwick tree over the positions; the loads inserted before
// an entry count at that entry's position).
class InstructionCounter {
public:
    explicit InstructionCounter(std::size_t size) : tree_(size + 1, 0) {}

    void add(std::size_t position, int64_t delta)
    {
        for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) {
            tree_[i] += delta;
        }
    }

    // Instructions after `after` up to and including `upTo`.
    int64_t between(std::size_t after, std::size_t upTo) const { return prefix(upTo) - prefix(after); }

private:
    int64_t prefix(std::size_t position) const
    {
        int64_t sum = 0;
        for (std::size_t i = position + 1; i > 0; i -= i & (~i + 1)) {
            sum += tree_[i];
        }
        return sum;
    }

    std::vector<int64_t> tree_;
};

using PositionsByRegister = std::unordered_map<int32_t, std::vector<std::size_t>>;

}  // namespace

int64_t AsmOptimizer::rematerializeConstants(int64_t registerRange)
{
    const std::size_t size = program_.size();
    InstructionCounter instructions(size);
    PositionsByRegister writers;
    PositionsByRegister readers;
    for (std::size_t i = 0; i < size; ++i) {
        const Assembler& command = program_[i].command;
        if (registerRoles::isReal(program_[i])) {
            instructions.add(i, 1);
        }
        for (AsmRegister reg : {command.reg1, command.reg2, command.reg3}) {
            if (!reg.isValid()) {
                continue;
            }
            std::vector<std::size_t>& written = writers[reg.number()];
            if (registerRoles::writes(command, reg) && (written.empty() || written.back() != i)) {
                written.push_back(i);
            }
            std::vector<std::size_t>& read = readers[reg.number()];
            if (registerRoles::reads(command, reg) && (read.empty() || read.back() != i)) {
                read.push_back(i);
            }
        }
    }

    // The next entry that is neither empty nor a comment; entries only ever
    // become empty here, so a stale link is followed on.
    std::vector<std::size_t> nextInstruction(size + 1, size);
    for (std::size_t i = size; i-- > 0;) {
        const uint32_t command = program_[i].command.command;
        const bool skipped = command == Assembler::eEMPTY || command == Assembler::eCOMMENT;
        nextInstruction[i] = skipped ? nextInstruction[i + 1] : i;
    }
    auto instructionAfter = [&](std::size_t position) {
        std::size_t next = nextInstruction[position + 1];
        while (next < size && (program_[next].command.command == Assembler::eEMPTY ||
                               program_[next].command.command == Assembler::eCOMMENT)) {
            next = nextInstruction[next + 1];
        }
        return next;
    };

    // Whether anything after the definition, other than its own upper-half
    // load, writes the register. Writes that were deleted meanwhile (always
    // the latest ones) are dropped from the list for good.
    auto writtenLater = [&](AsmRegister reg, std::size_t definition, std::optional<std::size_t> upper) {
        std::vector<std::size_t>& written = writers[reg.number()];
        while (!written.empty() && !registerRoles::writes(program_[written.back()].command, reg)) {
            written.pop_back();
        }
        for (auto it = written.rbegin(); it != written.rend() && *it > definition; ++it) {
            if (*it != upper && registerRoles::writes(program_[*it].command, reg)) {
                return true;
            }
        }
        return false;
    };

    // Each reload gets its own entries, so an entry that reads two reloaded
    // constants gets both loads.
    std::vector<std::vector<Asm>> loadsBefore(size);
    int64_t reloadedConstants = 0;
    for (std::size_t r = 0; r < size; ++r) {
        const Assembler& definition = program_[r].command;
        const bool isAddi = definition.command == words::kAddi;
        if (!(isAddi || definition.command == Assembler::eEMPTY ||
              definition.command == Assembler::eCOMMENT) ||
            !(definition.reg1 == kR0)) {
            continue;
        }
        const AsmRegister constant = definition.reg2;
        if (!constant.isValid() || constant == kR0) {
            continue;  // the zero register is never a reloadable constant
        }
        std::optional<std::size_t> upper;
        const std::size_t next = instructionAfter(r);
        if (next < size) {
            const Assembler& candidate = program_[next].command;
            if (candidate.command == words::kAddiu && candidate.reg2 == constant &&
                candidate.reg1 == (isAddi ? constant : kR0)) {
                upper = next;
            }
        }
        if ((!isAddi && !upper) || writtenLater(constant, r, upper)) {
            continue;
        }

        bool nearUse = false;
        int64_t reloads = 0;
        const std::vector<std::size_t>& uses = readers[constant.number()];
        for (auto it = std::upper_bound(uses.begin(), uses.end(), r); it != uses.end(); ++it) {
            Asm& use = program_[*it];
            if (!registerRoles::isReal(use) || !registerRoles::reads(use.command, constant) ||
                registerRoles::writes(use.command, constant)) {
                continue;
            }
            if (instructions.between(r, *it) <= kNearUse) {
                nearUse = true;
                continue;
            }
            const AsmRegister fresh(Resources::newRegister());
            Asm low(definition, use.line);
            low.command.reg2 = fresh;
            if (registerRoles::isReal(low)) {
                instructions.add(*it, 1);
            }
            loadsBefore[*it].push_back(std::move(low));
            if (upper) {
                Asm high(program_[*upper].command, use.line);
                high.command.reg2 = fresh;
                high.command.reg1 = isAddi ? fresh : kR0;
                instructions.add(*it, 1);
                loadsBefore[*it].push_back(std::move(high));
            }
            for (AsmRegister* reg : {&use.command.reg1, &use.command.reg3}) {
                if (*reg == constant) {
                    *reg = fresh;
                }
            }
            ++reloads;
        }
        if (reloads > 0 && !nearUse) {
            if (registerRoles::isReal(program_[r])) {
                instructions.add(r, -1);
            }
            program_[r].command.command = Assembler::eEMPTY;
            if (upper) {
                instructions.add(*upper, -1);
                program_[*upper].command.command = Assembler::eEMPTY;
            }
        }
        // Every inserted load also counts, as a constant definition of its own.
        reloadedConstants += 1 + reloads;
    }

    std::vector<Asm> rewritten;
    rewritten.reserve(size);
    int64_t highest = 0;
    for (std::size_t i = 0; i < size; ++i) {
        for (Asm& load : loadsBefore[i]) {
            rewritten.push_back(std::move(load));
        }
        rewritten.push_back(std::move(program_[i]));
    }
    for (const Asm& entry : rewritten) {
        if (!registerRoles::isReal(entry)) {
            continue;
        }
        for (AsmRegister reg : {entry.command.reg1, entry.command.reg2, entry.command.reg3}) {
            if (reg.isValid()) {
                highest = std::max<int64_t>(highest, reg.number());
            }
        }
    }
    program_ = std::move(rewritten);
    return std::max(registerRange + reloadedConstants, highest);
}

}  // namespace velora
